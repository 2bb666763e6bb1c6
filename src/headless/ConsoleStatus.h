#pragma once

#include <QString>

#include <cstdio>

// The recorder's standard error: messages, each on a line of its own with the time it was
// said, and on a terminal a progress line that the next message or progress replaces.
class ConsoleStatus {
public:
    ConsoleStatus(const QString& programName, std::FILE* errors, bool terminal);

    // "tq612: 2026-12-11 15:58:03: text"
    void say(const QString& text);
    // Shown only on a terminal, where it stays until the next progress or message.
    void progress(const QString& text);
    // Leaves the terminal's cursor at the start of an empty line.
    void endProgress();
    bool terminal() const { return m_terminal; }

private:
    QString m_programName;
    std::FILE* m_errors;
    bool m_terminal;
    bool m_progressShown = false;
};
