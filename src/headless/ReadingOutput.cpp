/*
 * Turns each recorded reading into one CSV or JSON line and writes it straight to a file
 * descriptor, either standard output or a file opened for appending. The constructor opens the
 * file, trims a torn last line with cutBackToLastLine, and writes the CSV header only where it
 * belongs. write builds the text with line() and hands it to writeAll, which loops until every
 * byte is out. A failure leaves its text in m_error and, for a reader that left, sets
 * m_brokenPipe; the caller reads both after a false return.
 */
#include "headless/ReadingOutput.h"

#include "base/IsoDateTime.h"
#include "base/ProgramError.h"
#include "journal/RecordingCsv.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// strerror's text is in the C library's local encoding, hence fromLocal8Bit.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The unit as the CSV export writes it, with its degree sign.
QByteArray unitText(const QByteArray& unit)
{
    if (unit == "C")
        return "\u00B0C";
    if (unit == "F")
        return "\u00B0F";
    // Any other unit, an empty one included, gives an empty text, which the JSON line writes as
    // null.
    return {};
}

}  // namespace

ReadingOutput::Format ReadingOutput::formatOf(const QString& fileName)
{
    // Case is ignored, so "out.JSONL" also gives JSON lines; every other name, "-" included, gives
    // CSV.
    return fileName.endsWith(QStringLiteral(".jsonl"), Qt::CaseInsensitive) ? Format::JsonLines : Format::Csv;
}

ReadingOutput::ReadingOutput(const QString& fileName, Format format) : m_name(fileName), m_format(format)
{
    // Standard output is borrowed: m_ownsFd stays false, so the destructor leaves it open and no
    // mending is tried on it.
    if (fileName == QStringLiteral("-")) {
        m_fd = STDOUT_FILENO;
        m_name = QStringLiteral("standard output");
    } else {
        // O_APPEND puts every write at the current end; O_RDWR is needed because cutBackToLastLine
        // reads the tail back with pread.
        m_fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw ProgramError(QStringLiteral("Cannot open %1: %2.").arg(fileName, systemError(errno)).toStdString());
        m_ownsFd = true;
        // Mending runs before the size check below, so a file that held only a torn half line
        // counts as empty and gets its header again.
        cutBackToLastLine();
    }
    struct stat status {};
    const bool emptyFile = ::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
    // Standard output gets the header whenever the format is CSV (!m_ownsFd), even when it is
    // redirected to a file that already holds lines.
    const bool header = m_format == Format::Csv && (emptyFile || !m_ownsFd);
    if (header && !writeAll(RecordingCsv::kHeader))
        throw ProgramError(m_error.toStdString());
}

ReadingOutput::~ReadingOutput()
{
    if (m_ownsFd)
        ::close(m_fd);
}

void ReadingOutput::cutBackToLastLine()
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return;
    // Read backwards in blocks until a line end turns up; whatever follows it is a line that
    // was cut off part-way.
    off_t end = status.st_size;
    char block[4096];
    while (end > 0) {
        // Each pass reads the 4096 bytes before `end`, or fewer at the start of the file; a
        // 10000-byte file is read as 5904..10000, then 1808..5904, then 0..1808.
        const off_t start = end > off_t(sizeof block) ? end - off_t(sizeof block) : 0;
        const ssize_t got = ::pread(m_fd, block, size_t(end - start), start);
        if (got != ssize_t(end - start))
            throw ProgramError(QStringLiteral("Cannot read %1: %2.").arg(m_name, systemError(errno)).toStdString());
        // Only the first pass holds the file's last byte; if that byte is a line end, the file is
        // whole and nothing is cut.
        if (start + got == status.st_size && block[got - 1] == '\n')
            return;
        for (ssize_t i = got; i > 0; --i) {
            if (block[i - 1] == '\n') {
                // The cut keeps the line end itself: a 3-byte file "a\nb" finds '\n' at i = 2 and
                // is truncated to 2 bytes, "a\n".
                end = start + i;
                if (::ftruncate(m_fd, end) != 0)
                    throw ProgramError(
                        QStringLiteral("Cannot mend %1: %2.").arg(m_name, systemError(errno)).toStdString());
                return;
            }
        }
        end = start;
    }
    // No line end anywhere means the whole file is one torn line, so it is emptied.
    if (::ftruncate(m_fd, 0) != 0)
        throw ProgramError(QStringLiteral("Cannot mend %1: %2.").arg(m_name, systemError(errno)).toStdString());
}

QByteArray ReadingOutput::line(const JournalRow& row, Format format)
{
    if (format == Format::Csv) {
        QByteArray csv;
        RecordingCsv::appendLine(csv, row);
        return csv;
    }
    // Every text here is the program's own (digits, an ISO date, a unit sign): none needs
    // escaping in JSON.
    QByteArray json = "{\"no\":";
    // A row without a number gets the JSON literal null, as does a missing value.
    json += row.no ? QByteArray::number(*row.no) : QByteArray("null");
    json += ",\"taken_at\":\"" + isoDateTimeWithOffset(row.takenAt) + "\",\"value\":";
    const QByteArray value = row.value ? RecordingCsv::number(*row.value) : QByteArray();
    json += value.isEmpty() ? QByteArray("null") : value;
    const QByteArray unit = unitText(row.unit);
    // The unit is quoted only when unitText gave it a text; each line carries its own newline, so
    // one writeAll call puts out a whole line.
    json += ",\"unit\":" + (unit.isEmpty() ? QByteArray("null") : "\"" + unit + "\"") + "}\n";
    return json;
}

bool ReadingOutput::write(const JournalRow& row)
{
    return writeAll(line(row, m_format));
}

bool ReadingOutput::writeAll(const QByteArray& bytes)
{
    const char* at = bytes.constData();
    // write may take fewer bytes than asked, so the loop moves on by what went out until nothing
    // is left.
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, at, size_t(left));
        // A write interrupted by a signal is simply tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            // EPIPE comes back as an error, instead of ending the process, because StopSignals
            // ignores SIGPIPE; the recorder treats it as a normal end.
            m_brokenPipe = errno == EPIPE;
            m_error = QStringLiteral("Cannot write to %1: %2.").arg(m_name, systemError(errno));
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}
