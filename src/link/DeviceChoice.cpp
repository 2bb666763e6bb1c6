/*
 * Turns the text a user gives into a DeviceChoice and back, and matches a choice against listed
 * HID interfaces. parse tries the "usb:" and "serial-number:" prefixes first, then a hidraw node,
 * then a serial port path, and the first that fits fixes the kind. text and hidDeviceName build
 * the same prefixed forms that parse reads.
 */
#include "link/DeviceChoice.h"

#include <QRegularExpression>

namespace {

const QString kUsbPrefix = QStringLiteral("usb:");
const QString kSerialNumberPrefix = QStringLiteral("serial-number:");

// A root hub's number, a dash, then the port on each hub down the chain.
bool isPortPath(const QString& text)
{
    // "1-1.2" and "3-4" match; "1-", "1-1." and "usb1" do not, since every dash and dot must be
    // followed by a number.
    static const QRegularExpression pattern(QStringLiteral(R"(^[0-9]+-[0-9]+(\.[0-9]+)*$)"));
    return pattern.match(text).hasMatch();
}

bool isHidNode(const QString& text)
{
    // Digits are required after "hidraw", so "/dev/hidraw" alone is refused.
    static const QRegularExpression pattern(QStringLiteral(R"(^/dev/hidraw[0-9]+$)"));
    return pattern.match(text).hasMatch();
}

// "/dev/tty" alone is the process's own terminal, never a meter. A pseudo-terminal stands in for
// a serial port when the line is bridged from elsewhere, as the simulated serial meter does.
bool isSerialPortPath(const QString& text)
{
    // At least one character must follow "tty", and by-id names must sit directly in that
    // directory: "/dev/ttyUSB0", "/dev/pts/4" and "/dev/serial/by-id/x" match, "/dev/tty" does
    // not.
    static const QRegularExpression pattern(QStringLiteral(R"(^/dev/(tty[^/]+|pts/[0-9]+|serial/by-id/[^/]+)$)"));
    return pattern.match(text).hasMatch();
}

}  // namespace

std::optional<DeviceChoice> DeviceChoice::parse(const QString& text, QString& error)
{
    error.clear();
    // A prefixed text is judged only as that kind: "usb:abc" is an error here and is never tried
    // as a path.
    if (text.startsWith(kUsbPrefix)) {
        const QString portPath = text.mid(kUsbPrefix.size());
        if (isPortPath(portPath))
            return DeviceChoice(Kind::PortPath, portPath);
        error = QStringLiteral("\"%1\" is no USB port path: expected the bus and ports, as in usb:1-1.2").arg(portPath);
        return std::nullopt;
    }
    if (text.startsWith(kSerialNumberPrefix)) {
        const QString serialNumber = text.mid(kSerialNumberPrefix.size());
        if (!serialNumber.isEmpty())
            return DeviceChoice(Kind::SerialNumber, serialNumber);
        error = QStringLiteral("serial-number: needs the serial number after it, as in serial-number:ABC123");
        return std::nullopt;
    }
    if (isHidNode(text))
        return DeviceChoice(Kind::HidNode, text);
    if (isSerialPortPath(text))
        return DeviceChoice(Kind::SerialPort, text);
    error = QStringLiteral("\"%1\" names no device: give usb:PORT-PATH, serial-number:SERIAL, /dev/hidrawN or a "
                           "serial port such as /dev/ttyUSB0 (--list-devices shows them)")
                .arg(text);
    return std::nullopt;
}

QString DeviceChoice::text() const
{
    switch (m_kind) {
    case Kind::PortPath: return kUsbPrefix + m_value;
    case Kind::SerialNumber: return kSerialNumberPrefix + m_value;
    case Kind::HidNode:
    case Kind::SerialPort: return m_value;
    }
    // Reached only for a value outside the enum.
    return m_value;
}

bool DeviceChoice::matches(const HidInterfaceInfo& device) const
{
    switch (m_kind) {
    case Kind::PortPath: return device.portPath == m_value;
    case Kind::SerialNumber: return device.serialNumber == m_value;
    // The device path is raw bytes, so it is decoded with the local 8-bit encoding before it is
    // compared with the text the user gave.
    case Kind::HidNode: return QString::fromLocal8Bit(device.path) == m_value;
    case Kind::SerialPort: return false;
    }
    return false;
}

QString hidDeviceName(const HidInterfaceInfo& device)
{
    // Uses the same prefixes parse looks for, so the name has the form parse expects for that
    // kind.
    if (!device.portPath.isEmpty())
        return kUsbPrefix + device.portPath;
    if (!device.serialNumber.isEmpty())
        return kSerialNumberPrefix + device.serialNumber;
    return QString::fromLocal8Bit(device.path);
}
