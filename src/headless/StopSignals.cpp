/*
 * Turns SIGINT and SIGTERM into reads on a signalfd that a QSocketNotifier watches, so each signal
 * arrives as a stopRequested emission inside the event loop.
 */
#include "headless/StopSignals.h"

#include "base/ProgramError.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/signalfd.h>
#include <unistd.h>

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // Blocked signals stay pending instead of interrupting code, and the signalfd reads them;
    // threads made later inherit this mask.
    if (pthread_sigmask(SIG_BLOCK, &stops, nullptr) != 0)
        throw ProgramError("Cannot block the stop signals.");
    // SFD_NONBLOCK lets readSignal drain what is pending and stop at the first failed read instead
    // of waiting.
    m_fd = ::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_fd < 0)
        throw ProgramError(std::string("Cannot watch the stop signals: ") + std::strerror(errno));
    std::signal(SIGPIPE, SIG_IGN);
}

StopSignals::~StopSignals()
{
    ::close(m_fd);
}

void StopSignals::watch()
{
    // A second call keeps the first notifier.
    if (m_notifier)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignal);
}

void StopSignals::readSignal()
{
    signalfd_siginfo info{};
    // Reading goes on until a read comes back short or fails, so a SIGINT and a SIGTERM pending
    // together each emit once.
    while (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info))
        emit stopRequested(int(info.ssi_signo));
}
