#pragma once

#include <QString>

// Which program made a recording: the window, or the command-line recorder.
enum class JournalOrigin { Window, Recorder };

// Where a recording's readings come from: the program that records and the instrument it is
// bound to. A window offers to restore only its own kind of recording, of its own instrument.
struct JournalSource {
    // As the instrument was chosen, such as "usb:1-1.2", "serial-number:ABC123" or
    // "/dev/ttyUSB0"; empty when the program was started without choosing one.
    QString device;
    JournalOrigin origin = JournalOrigin::Window;
    // Whether its readings go to a broker: the journal keeps how far the broker acknowledged them.
    bool published = false;
    bool operator==(const JournalSource&) const = default;
};

// As the journal keeps it and --recordings shows it: "window" or "recorder".
QString originName(JournalOrigin origin);
JournalOrigin originNamed(QStringView name);
