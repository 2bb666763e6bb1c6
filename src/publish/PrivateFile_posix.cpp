/*
 * Reads a file that holds a secret, but only after fstat on the open descriptor shows a regular
 * file with no group or other permission bits. A missing file gives the default Missing state.
 * Every other failure gives Refused with a message for the user, built by the helpers in the
 * anonymous namespace.
 */
#include "publish/PrivateFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PrivateFile refused(const QString& problem)
{
    return {PrivateFile::State::Refused, {}, problem};
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What group and others may do with a file of this mode, in words.
QString openTo(mode_t mode)
{
    const bool readable = mode & (S_IRGRP | S_IROTH);
    const bool writable = mode & (S_IWGRP | S_IWOTH);
    if (readable && writable)
        return QStringLiteral("can be read and changed by other users");
    if (readable)
        return QStringLiteral("can be read by other users");
    if (writable)
        return QStringLiteral("can be changed by other users");
    // Reached when the group and other bits hold only execute, for example mode 0710.
    return QStringLiteral("is open to other users");
}

}  // namespace

PrivateFile readPrivateFile(const QString& path)
{
    // The mode is checked on the file that was opened, so a file swapped in between cannot slip by.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A missing file is not an error: the default PrivateFile is State::Missing with empty
        // contents.
        if (errno == ENOENT)
            return {};
        return refused(QStringLiteral("Cannot open %1: %2.").arg(path, systemError(errno)));
    }
    // Closer closes the descriptor on every return below, the refusals included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return refused(QStringLiteral("Cannot read %1: %2.").arg(path, systemError(errno)));
    if (!S_ISREG(status.st_mode))
        return refused(QStringLiteral("%1 is not a regular file.").arg(path));
    // For example, mode 0644 has the group and other read bits set, so the message reads "can be
    // read by other users (mode 0644)". rightJustified pads the octal "644" to four digits.
    const mode_t mode = status.st_mode & 07777;
    if (mode & (S_IRWXG | S_IRWXO))
        return refused(QStringLiteral("%1 %2 (mode %3); make it private with: chmod 600 %1")
                           .arg(path, openTo(mode), QString::number(mode, 8).rightJustified(4, u'0')));

    PrivateFile file{PrivateFile::State::Read, {}, {}};
    char block[4096];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        // An interrupted read is retried rather than reported as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(QStringLiteral("Cannot read %1: %2.").arg(path, systemError(errno)));
        if (got == 0)
            return file;
        file.contents.append(block, got);
    }
}
