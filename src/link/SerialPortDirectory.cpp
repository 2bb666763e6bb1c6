/*
 * Lists the serial ports found under a root folder's dev/ as paths with their by-id links. Each
 * node whose name is ttyS, ttyUSB or ttyACM plus a number is kept. A ttyS node is kept only if its
 * sysfs type is nonzero. The kept nodes are sorted by kind, then by number. Each symbolic link in
 * dev/serial/by-id/ is attached to the node it resolves to. The reported paths are always written
 * as /dev/..., whatever the root is.
 */
#include "link/SerialPortDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <tuple>

namespace {

// The order here is the sort order, and index 0 (ttyS) is the only kind checked against sysfs.
const QStringList kKinds{QStringLiteral("ttyS"), QStringLiteral("ttyUSB"), QStringLiteral("ttyACM")};

struct Node {
    int kind;  // index into kKinds
    int number;
    QString name;
};

// A type file that cannot be opened, or text that is not a number (toInt gives 0), counts as no
// UART.
bool hasUart(const QString& sysfsTty, const QString& name)
{
    QFile type(sysfsTty + name + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly))
        return false;
    return type.readAll().trimmed().toInt() != 0;
}

}  // namespace

SerialPortDirectory::SerialPortDirectory(QString root) : m_root(std::move(root))
{
    // Later paths are built by appending "dev/" and "sys/class/tty/", so the root must end in a
    // slash; "/" stays as it is.
    if (!m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

std::vector<SerialPortEntry> SerialPortDirectory::ports() const
{
    static const QRegularExpression nodeName(QStringLiteral(R"(^(ttyS|ttyUSB|ttyACM)([0-9]+)$)"));
    const QString dev = m_root + QStringLiteral("dev/");
    const QString sysfsTty = m_root + QStringLiteral("sys/class/tty/");

    std::vector<Node> nodes;
    // QDir::System is needed because device nodes are special files that QDir::Files alone does
    // not list.
    const QStringList names = QDir(dev).entryList(QDir::Files | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = nodeName.match(name);
        if (!match.hasMatch())
            continue;
        // The pattern admits only the three names in kKinds, so indexOf never gives -1 here.
        const int kind = int(kKinds.indexOf(match.captured(1)));
        if (kind == 0 && !hasUart(sysfsTty, name))
            continue;
        // The number is kept as an integer, so ttyUSB10 sorts after ttyUSB2 rather than before it.
        nodes.push_back({kind, match.captured(2).toInt(), name});
    }
    std::sort(nodes.begin(), nodes.end(),
              [](const Node& a, const Node& b) { return std::tie(a.kind, a.number) < std::tie(b.kind, b.number); });

    // udev's links are relative ("../../ttyUSB0"), so they resolve inside the root.
    const QString byId = dev + QStringLiteral("serial/by-id/");
    // Listing by name keeps each entry's links in name order.
    const QFileInfoList links = QDir(byId).entryInfoList(QDir::Files | QDir::System, QDir::Name);
    std::vector<SerialPortEntry> ports;
    for (const Node& node : nodes) {
        SerialPortEntry entry{QStringLiteral("/dev/") + node.name, {}};
        // The node's path and each link are compared after both are fully resolved, so a relative
        // link such as ../../ttyUSB0 matches /dev/ttyUSB0.
        const QString target = QFileInfo(dev + node.name).canonicalFilePath();
        for (const QFileInfo& link : links)
            if (link.isSymLink() && link.canonicalFilePath() == target)
                entry.links << QStringLiteral("/dev/serial/by-id/") + link.fileName();
        ports.push_back(std::move(entry));
    }
    return ports;
}
