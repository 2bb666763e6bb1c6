#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct SerialPortEntry {
    QString path;       // as the program opens it, e.g. /dev/ttyUSB0
    QStringList links;  // the /dev/serial/by-id/ names that lead to it, sorted
};

// The serial ports under a root folder's dev/, read from the file system as it stands.
//
// The kernel makes /dev/ttyS0 ... /dev/ttyS31 whether or not a UART is there; sysfs gives a port
// without one the UART type 0, so only on-board ports with a nonzero type are listed. USB serial
// adapters (ttyUSB, ttyACM) have nodes only while they are plugged in, so each node counts.
class SerialPortDirectory {
public:
    // root: "/" on the machine; a folder with its own dev/ and sys/class/tty/ in tests.
    explicit SerialPortDirectory(QString root = QStringLiteral("/"));

    // On-board ports first, then USB adapters, each kind by number.
    std::vector<SerialPortEntry> ports() const;

private:
    QString m_root;
};
