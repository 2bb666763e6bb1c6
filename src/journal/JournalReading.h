#pragma once

#include "journal/JournalDatabase.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>

// A recorded row as the GUI thread hands it to the journal: the table's texts as they are, the
// float the chart plotted and the clock's reading, nothing worked out yet. Turning it into the
// JournalRow the journal keeps is left to the writer thread, so that recording a reading costs
// the GUI thread no decimal conversion and no date and time.
struct JournalReading {
    int32_t no = 0;
    QByteArray time;
    QByteArray valueText;
    QByteArray unitText;  // the glyph the Unit column draws the unit with
    float reading = 0;
    qint64 takenAtMs = 0;  // since 1970 UTC
    int utcOffset = 0;     // in seconds

    // The value as the shortest decimal that gives the same float back, so 25.3 is kept as 25.3
    // and not as the float's 25.299999237060547; the unit by name, "C" or "F", from its glyph.
    JournalRow row() const;
};
