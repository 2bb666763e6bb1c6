/*
 * Writes the recorder's messages to the error stream, each stamped with the local time, and on a
 * terminal keeps one progress line that is rewritten in place. say calls endProgress first, so a
 * message never follows a half line of progress.
 */
#include "headless/ConsoleStatus.h"

#include <QDateTime>

ConsoleStatus::ConsoleStatus(const QString& programName, std::FILE* errors, bool terminal)
    : m_programName(programName), m_errors(errors), m_terminal(terminal)
{
}

void ConsoleStatus::say(const QString& text)
{
    endProgress();
    const QString at = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    std::fputs(QStringLiteral("%1: %2: %3\n").arg(m_programName, at, text).toLocal8Bit().constData(), m_errors);
    std::fflush(m_errors);
}

void ConsoleStatus::progress(const QString& text)
{
    // Off a terminal the escape codes would land in a file, so progress writes nothing and
    // m_progressShown stays false.
    if (!m_terminal)
        return;
    // Carriage return, then erase to the end of the line: the new text replaces the old.
    std::fputs(("\r\033[K" + text).toLocal8Bit().constData(), m_errors);
    std::fflush(m_errors);
    m_progressShown = true;
}

void ConsoleStatus::endProgress()
{
    if (!m_progressShown)
        return;
    std::fputs("\r\033[K", m_errors);
    m_progressShown = false;
}
