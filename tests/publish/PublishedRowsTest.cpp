#include "publish/AcknowledgedRows.h"
#include "publish/ReadingPayload.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <vector>

// The published count stops at the first row the broker has not acknowledged, whatever came
// after it, and moves on over all of them once the gap is filled.
TEST(AcknowledgedRows, CountsOnlyUpToTheFirstUnacknowledgedRow)
{
    AcknowledgedRows rows;
    for (int mid = 1; mid <= 4; ++mid)
        rows.sent(mid, 7, mid - 1);
    rows.sent(5, 8, 0);  // the next recording's first row

    EXPECT_FALSE(rows.acknowledged(2));
    EXPECT_FALSE(rows.acknowledged(3));
    EXPECT_TRUE(rows.takeMoved().empty());
    EXPECT_TRUE(rows.acknowledged(1));
    EXPECT_EQ(rows.takeMoved(), (std::map<int64_t, int64_t>{{7, 3}}));
    EXPECT_FALSE(rows.acknowledged(99));  // not one of ours: the status, say
    EXPECT_FALSE(rows.acknowledged(5));  // row 3 of recording 7 still holds it up
    EXPECT_TRUE(rows.takeMoved().empty());
    EXPECT_TRUE(rows.acknowledged(4));
    EXPECT_EQ(rows.takeMoved(), (std::map<int64_t, int64_t>{{7, 4}, {8, 1}}));
    EXPECT_EQ(rows.inFlight(), 0u);
}

TEST(ReadingPayload, HoldsTheReadingAndTheTableTextsAsValidJson)
{
    const QDateTime at(QDate(2026, 12, 12), QTime(14, 3, 7, 250), Qt::OffsetFromUTC, 3600);
    struct Case {
        const char* what;
        JournalRow row;
        QByteArray expected;
    };
    const std::vector<Case> cases{
        {"the program's own row", {1, "14:03:07", " 21.5", "#", at, 21.5, "C"},
         R"({"recording":12,"seq":0,"no":1,"taken_at":"2026-12-12T14:03:07.250+01:00","value":21.5,"unit":"C",)"
         R"("time":"14:03:07","value_text":" 21.5","unit_text":"°C"})"},
        {"no number, no value, no unit", {std::nullopt, "", "OL", "", at, std::nullopt, ""},
         R"({"recording":12,"seq":0,"no":null,"taken_at":"2026-12-12T14:03:07.250+01:00","value":null,"unit":null,)"
         R"("time":"","value_text":"OL","unit_text":""})"},
        {"texts JSON must escape", {3, "a\"b\\c", "\t\x01", "\xc3\xa9", at, -0.25, "F"},
         R"({"recording":12,"seq":0,"no":3,"taken_at":"2026-12-12T14:03:07.250+01:00","value":-0.25,"unit":"F",)"
         R"("time":"a\"b\\c","value_text":"\t\u0001","unit_text":"°F"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readingPayload(12, 0, c.row).toStdString(), c.expected.toStdString());
    }
}
