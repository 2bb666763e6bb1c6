// A recorded row as handed over, worked out into the row the journal keeps.
#include "journal/JournalReading.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(JournalReading, KeepsTheShortestDecimalAndTheUnitByName)
{
    // A float reading goes in and a double is expected out. 25.3f is 25.299999237… as a double,
    // yet the row must hold exactly 25.3: the shortest decimal that gives back the same float. The
    // cases pair "#" with "C" and "?" with "F". A blank or empty glyph gives no unit, while
    // unitText keeps the glyph as given.
    const struct {
        float reading;
        QByteArray glyph;
        double value;
        QByteArray unit;
    } cases[] = {
        {25.3f, "#", 25.3, "C"},
        {-4.5f, "?", -4.5, "F"},
        {0.1f, "#", 0.1, "C"},
        {1571.0f, "?", 1571.0, "F"},
        {100.0f, " ", 100.0, ""},
        {-40.9f, "", -40.9, ""},
    };
    // SCOPED_TRACE labels any failure with the case's expected value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const JournalRow row =
            JournalReading{.no = 1, .unitText = c.glyph, .reading = c.reading, .takenAtMs = 0, .utcOffset = 0}.row();
        EXPECT_EQ(row.value, std::optional<double>(c.value));
        EXPECT_EQ(row.unit.toStdString(), c.unit.toStdString());
        EXPECT_EQ(row.unitText.toStdString(), c.glyph.toStdString());
    }
}

TEST(JournalReading, KeepsTheTextsAndTheClockWithItsOffset)
{
    // A fixed instant in UTC milliseconds. Each offset must come back unchanged: +1 h, −5 h, 0,
    // and +5 h 30 min (19800 s).
    const qint64 ms = QDateTime(QDate(2026, 12, 10), QTime(13, 14, 15, 250), Qt::UTC).toMSecsSinceEpoch();
    for (const int offset : {3600, -18000, 0, 19800}) {
        SCOPED_TRACE(offset);
        const JournalRow row = JournalReading{.no = 42,
                                              .time = "13:14:15",
                                              .valueText = " 25.3",
                                              .unitText = "#",
                                              .reading = 25.3f,
                                              .takenAtMs = ms,
                                              .utcOffset = offset}
                                   .row();
        EXPECT_EQ(row.no, std::optional<int32_t>(42));
        EXPECT_EQ(row.time, "13:14:15");
        EXPECT_EQ(row.valueText, " 25.3");
        // The instant is compared in milliseconds and the offset on its own, because equal
        // QDateTimes can still differ in offset.
        EXPECT_EQ(row.takenAt.toMSecsSinceEpoch(), ms);
        EXPECT_EQ(row.takenAt.offsetFromUtc(), offset);
    }
}

}  // namespace
