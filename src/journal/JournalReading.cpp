/*
 * Builds the stored JournalRow from a reading on the writer thread: the float becomes its shortest
 * decimal, the clock reading a date-time with its UTC offset, the glyph a unit name.
 */
#include "journal/JournalReading.h"

#include <QDateTime>

#include <charconv>
#include <iterator>

namespace {

QByteArray unitName(const QByteArray& unitGlyph)
{
    if (unitGlyph == "#")
        return QByteArrayLiteral("C");
    if (unitGlyph == "?")
        return QByteArrayLiteral("F");
    return {};
}

double shortestDecimal(float reading)
{
    char digits[32];
    // With no precision given, to_chars writes the fewest digits that read back as the same float;
    // from_chars then parses them as a double, so 25.3f gives 25.3.
    const auto written = std::to_chars(std::begin(digits), std::end(digits), reading);
    double value = 0;
    std::from_chars(digits, written.ptr, value);
    return value;
}

}  // namespace

JournalRow JournalReading::row() const
{
    return {
        .no = no,
        .time = time,
        .valueText = valueText,
        .unitText = unitText,
        .takenAt = QDateTime::fromMSecsSinceEpoch(takenAtMs, Qt::OffsetFromUTC, utcOffset),
        .value = shortestDecimal(reading),
        .unit = unitName(unitText),
    };
}
