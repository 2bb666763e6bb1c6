#include "publish/ReadingPayload.h"

#include "base/IsoDateTime.h"
#include "journal/RecordingCsv.h"

#include <QString>

namespace {

void appendJsonString(QByteArray& json, const QString& text)
{
    json += '"';
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'"': json += "\\\""; break;
        case u'\\': json += "\\\\"; break;
        case u'\n': json += "\\n"; break;
        case u'\r': json += "\\r"; break;
        case u'\t': json += "\\t"; break;
        default:
            if (unit < 0x20)
                json += "\\u00" + QByteArray::number(unit, 16).rightJustified(2, '0');
            else
                json += QString(c).toUtf8();
        }
    }
    json += '"';
}

// The table keeps its texts in the local encoding, as they were shown.
void appendTableText(QByteArray& json, const QByteArray& text)
{
    appendJsonString(json, QString::fromLocal8Bit(text));
}

}  // namespace

QByteArray readingPayload(int64_t recording, int64_t seq, const JournalRow& row)
{
    QByteArray json;
    json.reserve(224);
    json += "{\"recording\":" + QByteArray::number(recording) + ",\"seq\":" + QByteArray::number(seq) + ",\"no\":";
    json += row.no ? QByteArray::number(*row.no) : QByteArray("null");
    json += ",\"taken_at\":";
    json += row.takenAt.isValid() ? '"' + isoDateTimeWithOffset(row.takenAt) + '"' : QByteArray("null");
    json += ",\"value\":";
    const QByteArray value = row.value ? RecordingCsv::number(*row.value) : QByteArray();
    json += value.isEmpty() ? QByteArray("null") : value;
    json += ",\"unit\":";
    json += row.unit.isEmpty() ? QByteArray("null") : '"' + row.unit + '"';
    json += ",\"time\":";
    appendTableText(json, row.time);
    json += ",\"value_text\":";
    appendTableText(json, row.valueText);
    // The Unit column draws its unit with a glyph of the display's font; what the user sees
    // there is the degree sign and the unit's letter.
    json += ",\"unit_text\":";
    if (row.unit.isEmpty())
        appendTableText(json, row.unitText);
    else
        appendJsonString(json, QStringLiteral("\u00B0") + QString::fromLatin1(row.unit));
    json += '}';
    return json;
}
