#pragma once

#include "journal/JournalDatabase.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Where the recorder without a window writes each reading as it is recorded: a file it appends
// to, or standard output, in CSV (the journal's export format) or as JSON lines. Every line
// goes out in one write of its own, so `tail -f` and a pipe see it at once; a file left with a
// half line by a kill or a power cut is cut back to its last whole line before anything is
// appended, and a CSV file gets its header only when it is empty.
class ReadingOutput {
public:
    enum class Format { Csv, JsonLines };

    // The format a file name asks for: JSON lines for ".jsonl", CSV otherwise.
    static Format formatOf(const QString& fileName);

    // Standard output when fileName is "-". Throws ProgramError when the file cannot be
    // opened or mended.
    ReadingOutput(const QString& fileName, Format format);
    ~ReadingOutput();
    ReadingOutput(const ReadingOutput&) = delete;
    ReadingOutput& operator=(const ReadingOutput&) = delete;

    // False when the line could not be written; error() then says why. A reader that went away
    // (a closed pipe) is not an error: brokenPipe() tells it.
    bool write(const JournalRow& row);
    const QString& error() const { return m_error; }
    bool brokenPipe() const { return m_brokenPipe; }

    // The line a row becomes, its line end included.
    static QByteArray line(const JournalRow& row, Format format);

private:
    bool writeAll(const QByteArray& bytes);
    void cutBackToLastLine();

    QString m_name;
    Format m_format;
    int m_fd = -1;
    bool m_ownsFd = false;
    QString m_error;
    bool m_brokenPipe = false;
};
