#pragma once

#include <QString>

class HidBackend;
class SerialPortDirectory;

// What `--list-devices` prints: every HID device the backend sees, in the order the device list
// shows them, with what names it for a device choice, marked "*" when it is an interface cable;
// then the serial ports with their /dev/serial/by-id/ names. Aligned columns, a header line per
// section, "none" under an empty one; ends with a newline.
QString listDevices(HidBackend& backend, const SerialPortDirectory& serialPorts);
