/*
 * Tests DeviceChoice, which turns a user's text into a device choice, and hidDeviceName, which
 * produces such text for a HID device. The parse test feeds a table of accepted and rejected texts
 * and checks the result and the error text for each. The match test checks each accepted choice
 * against three hand-built devices. The name test checks that a device's name, parsed again,
 * matches the same device.
 */
#include "link/DeviceChoice.h"

#include <gtest/gtest.h>

namespace {

// Builds a device with only the node path, port path and serial number set; an empty port path or
// serial number stands for a device that has none.
HidInterfaceInfo device(const char* path, const char* portPath, const char* serialNumber)
{
    HidInterfaceInfo info;
    info.path = path;
    info.portPath = QString::fromLatin1(portPath);
    info.serialNumber = QString::fromLatin1(serialNumber);
    return info;
}

TEST(DeviceChoice, ParsesTheFourWaysOfNamingADeviceAndExplainsAnythingElse)
{
    // For a valid text, serialPort says whether it names a serial port and errorMentions is null;
    // for an invalid one, errorMentions is the part the error text must contain.
    struct Case {
        const char* text;
        bool valid;
        bool serialPort;
        const char* errorMentions;  // a part of the error for an invalid text
    };
    const Case cases[] = {
        {"usb:1-1.2", true, false, nullptr},
        {"usb:3-10.4.1", true, false, nullptr},
        {"serial-number:ABC123", true, false, nullptr},
        {"serial-number:has a space: and a colon", true, false, nullptr},
        {"/dev/hidraw0", true, false, nullptr},
        {"/dev/hidraw12", true, false, nullptr},
        {"/dev/ttyUSB0", true, true, nullptr},
        {"/dev/ttyS1", true, true, nullptr},
        {"/dev/serial/by-id/usb-Maker_Cable_A17-if00-port0", true, true, nullptr},
        {"/dev/pts/7", true, true, nullptr},

        {"", false, false, "names no device"},
        {"usb:", false, false, "usb:1-1.2"},
        {"usb:1", false, false, "\"1\" is no USB port path"},
        {"usb:1-", false, false, "usb:1-1.2"},
        {"usb:1-1.", false, false, "usb:1-1.2"},
        {"usb:a-1", false, false, "usb:1-1.2"},
        {"usb:1-1 ", false, false, "usb:1-1.2"},
        {"serial-number:", false, false, "serial-number:ABC123"},
        {"USB:1-1", false, false, "names no device"},
        {"1-1.2", false, false, "names no device"},
        {"hidraw0", false, false, "names no device"},
        {"/dev/hidraw", false, false, "names no device"},
        {"/dev/hidrawX", false, false, "names no device"},
        {"/dev/tty", false, false, "names no device"},
        {"/dev/serial/by-id/", false, false, "names no device"},
        {"/dev/pts/ptmx", false, false, "names no device"},
        {"/dev/ttyUSB0/x", false, false, "names no device"},
        {"/dev/sda", false, false, "--list-devices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        QString error = QStringLiteral("left over");
        const std::optional<DeviceChoice> choice = DeviceChoice::parse(text, error);
        // ASSERT returns from the whole test body, so a row that parses the wrong way stops the
        // remaining rows; the parser's message is printed with it.
        ASSERT_EQ(choice.has_value(), c.valid) << error.toStdString();
        if (!c.valid) {
            // Only reached for invalid rows, which all carry a non-null errorMentions.
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorMentions))) << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.isEmpty());
        // A choice gives back the text it was parsed from unchanged.
        EXPECT_EQ(choice->text(), text);
        EXPECT_EQ(choice->isSerialPort(), c.serialPort);
        // Only a serial port has a path to open, the whole text: "/dev/ttyUSB0" gives
        // "/dev/ttyUSB0", while "usb:1-1.2" gives an empty string.
        EXPECT_EQ(choice->serialPortPath(), c.serialPort ? text : QString());
    }
}

TEST(DeviceChoice, MatchesOnlyTheWholePortPathSerialNumberOrNode)
{
    // The second device's port path and node extend the first's, and its serial number extends the
    // third's, so any prefix matching would show up as an extra true.
    const HidInterfaceInfo devices[] = {
        device("/dev/hidraw1", "1-1.2", ""),
        device("/dev/hidraw12", "1-1.20", "ABC123"),
        device("/dev/hidraw2", "", "ABC"),  // not on USB
    };
    struct Case {
        const char* choice;
        // One expected result per device, in the order of the devices array.
        bool matches[3];
    };
    const Case cases[] = {
        {"usb:1-1.2", {true, false, false}},
        {"usb:1-1", {false, false, false}},
        {"usb:1-1.20", {false, true, false}},
        {"serial-number:ABC123", {false, true, false}},
        {"serial-number:ABC", {false, false, true}},
        {"serial-number:abc", {false, false, false}},
        {"/dev/hidraw1", {true, false, false}},
        {"/dev/hidraw12", {false, true, false}},
        // A serial port is never one of the HID devices, whatever they are called.
        {"/dev/ttyUSB0", {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        QString error;
        const std::optional<DeviceChoice> choice = DeviceChoice::parse(QString::fromUtf8(c.choice), error);
        ASSERT_TRUE(choice) << error.toStdString();
        for (size_t i = 0; i < std::size(devices); ++i)
            EXPECT_EQ(choice->matches(devices[i]), c.matches[i]) << "device " << i;
    }
}

// The name is what the user copies from the listing: given back, it picks the same device.
TEST(DeviceChoice, ADevicesNameIsItsSocketElseItsSerialNumberElseItsNode)
{
    struct Case {
        HidInterfaceInfo device;
        const char* name;
    };
    // The rows drop one identifier at a time: with a port path the socket wins over the serial
    // number, without one the serial number wins, and with neither the node path is left.
    const Case cases[] = {
        {device("/dev/hidraw1", "1-1.2", "ABC123"), "usb:1-1.2"},
        {device("/dev/hidraw2", "", "ABC123"), "serial-number:ABC123"},
        {device("/dev/hidraw3", "", ""), "/dev/hidraw3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = hidDeviceName(c.device);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        QString error;
        const std::optional<DeviceChoice> choice = DeviceChoice::parse(name, error);
        ASSERT_TRUE(choice) << error.toStdString();
        // The round trip is what makes a listed name usable as a command-line choice.
        EXPECT_TRUE(choice->matches(c.device));
    }
}

}  // namespace
