#pragma once

#include "link/HidBackend.h"

#include <QString>
#include <optional>

// The instrument a user names, for when more than one cable is plugged in:
//   usb:1-1.2             the cable in that USB socket (bus and port chain)
//   serial-number:ABC123  the cable reporting that serial number
//   /dev/hidraw3          the cable behind that HID node
//   /dev/ttyUSB0, /dev/serial/by-id/..., /dev/pts/N   a serial line to the meter, no HID cable
class DeviceChoice {
public:
    // Empty optional for a text that names no device; error then says why, for the user.
    static std::optional<DeviceChoice> parse(const QString& text, QString& error);

    // The text it was parsed from, which names the device wherever the program shows it.
    QString text() const;
    // Never for a serial port.
    bool matches(const HidInterfaceInfo& device) const;
    bool isSerialPort() const { return m_kind == Kind::SerialPort; }
    // The tty or its /dev/serial/by-id/ link as given; empty unless isSerialPort().
    QString serialPortPath() const { return isSerialPort() ? m_value : QString(); }

private:
    enum class Kind { PortPath, SerialNumber, HidNode, SerialPort };

    DeviceChoice(Kind kind, QString value) : m_kind(kind), m_value(std::move(value)) {}

    Kind m_kind;
    QString m_value;  // what follows the prefix, or the whole path
};

// The name that picks out this device when given back as a choice, most stable first: its USB
// socket, its serial number, its HID node.
QString hidDeviceName(const HidInterfaceInfo& device);
