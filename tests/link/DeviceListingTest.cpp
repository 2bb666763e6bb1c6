/*
 * Tests listDevices, which renders the HID devices of a simulated bus and the serial ports of a
 * device tree as one text. FakeRoot lays out a throwaway tree of dev nodes, sysfs type files and
 * by-id links, and SerialPortDirectory is pointed at its root. The first test fills both sections
 * and compares the whole text, showing which nodes are kept, their order, and how links are laid
 * out; the second checks the text for an empty bus and tree.
 */
#include "link/DeviceListing.h"
#include "link/SerialPortDirectory.h"
#include "LinkTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A root folder with the dev/ and sys/class/tty/ entries a test lays out; nodes are plain files.
class FakeRoot {
public:
    // Node files are empty; only their names under dev/ matter.
    void node(const QString& name) { write(QStringLiteral("dev/") + name, {}); }
    // An on-board port, with the UART type sysfs gives it (0: no UART there).
    void onBoardPort(const QString& name, int uartType)
    {
        node(name);
        write(QStringLiteral("sys/class/tty/%1/type").arg(name), QByteArray::number(uartType) + '\n');
    }
    // Relative, as udev makes them.
    void byIdLink(const QString& name, const QString& tty)
    {
        // create_symlink does not create parent folders, so the by-id folder must exist first.
        QDir(m_dir.path()).mkpath(QStringLiteral("dev/serial/by-id"));
        // From dev/serial/by-id, "../../ttyUSB1" resolves to dev/ttyUSB1 inside the fake root.
        std::filesystem::create_symlink((QStringLiteral("../../") + tty).toStdString(),
                                        path(QStringLiteral("dev/serial/by-id/") + name).toStdString());
    }
    QString root() const { return m_dir.path(); }

private:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    // Creates the parent folders first so that any relative path can be written in one call.
    void write(const QString& relative, const QByteArray& content)
    {
        QDir(m_dir.path()).mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // QTemporaryDir removes the folder and everything in it when FakeRoot is destroyed.
    QTemporaryDir m_dir;
};

class DeviceListing : public SimulatedBusTest {};

TEST_F(DeviceListing, ListsEveryHidDeviceMarkingCablesThenTheSerialPortsThatAreThere)
{
    bus->plugDevice({.vendorId = 0x046D, .productId = 0xC077, .product = QStringLiteral("USB Optical Mouse"),
                     .portPath = QStringLiteral("1-3")});
    // A cable given its serial number and port path, listed as usb:1-1.2 and serial-number:A17.
    bus->plugCable({}, {.serialNumber = QStringLiteral("A17"), .portPath = QStringLiteral("1-1.2")});
    bus->plugDevice({.vendorId = 0x05AC, .productId = 0x022C, .serialNumber = QStringLiteral("aa:bb")});
    // A cable with no port path given is listed at usb:1-4.
    bus->plugCable();
    FakeRoot root;
    root.onBoardPort(QStringLiteral("ttyS0"), 0);
    root.onBoardPort(QStringLiteral("ttyS10"), 4);
    root.onBoardPort(QStringLiteral("ttyS2"), 4);
    root.node(QStringLiteral("ttyS3"));  // no sysfs entry: no UART either
    root.node(QStringLiteral("ttyACM0"));
    root.node(QStringLiteral("ttyUSB0"));
    root.node(QStringLiteral("ttyUSB1"));
    root.node(QStringLiteral("tty"));
    root.node(QStringLiteral("tty1"));
    root.byIdLink(QStringLiteral("usb-Maker_Cable_A17-if00-port0"), QStringLiteral("ttyUSB1"));
    root.byIdLink(QStringLiteral("usb-Maker_Cable_A17-if01-port0"), QStringLiteral("ttyUSB1"));
    root.byIdLink(QStringLiteral("usb-Modem-if00"), QStringLiteral("ttyACM0"));

    // ttyS0 (UART type 0), ttyS3 (no sysfs entry), tty and tty1 are left out; ttyS2 comes before
    // ttyS10; each port's by-id links follow it, one per line, aligned in a column.
    EXPECT_EQ(listDevices(*bus, SerialPortDirectory(root.root())).toStdString(),
              "HID devices (* interface cable):\n"
              "     /dev/simhidraw1  usb:1-3     046d:c077  USB Optical Mouse  no serial number\n"
              "  *  /dev/simhidraw2  usb:1-1.2   0612:2400  USB to Serial      serial-number:A17\n"
              "     /dev/simhidraw3  not on USB  05ac:022c  no product string  serial-number:aa:bb\n"
              "  *  /dev/simhidraw4  usb:1-4     0612:2400  USB to Serial      no serial number\n"
              "\n"
              "Serial ports:\n"
              "  /dev/ttyS2\n"
              "  /dev/ttyS10\n"
              "  /dev/ttyUSB0\n"
              "  /dev/ttyUSB1  /dev/serial/by-id/usb-Maker_Cable_A17-if00-port0\n"
              "                /dev/serial/by-id/usb-Maker_Cable_A17-if01-port0\n"
              "  /dev/ttyACM0  /dev/serial/by-id/usb-Modem-if00\n");
}

// With nothing plugged and an empty tree, each section still gets its heading, followed by "none".
TEST_F(DeviceListing, SaysNoneForAnEmptySection)
{
    FakeRoot root;
    EXPECT_EQ(listDevices(*bus, SerialPortDirectory(root.root())).toStdString(),
              "HID devices (* interface cable):\n"
              "  none\n"
              "\n"
              "Serial ports:\n"
              "  none\n");
}

}  // namespace
