#pragma once

#include "journal/JournalDatabase.h"

#include <QByteArray>

#include <cstdint>

// One recorded reading as it goes to the broker: a JSON object with its place in the journal
// (recording, seq), by which a consumer drops the rare second delivery, the reading in forms
// other programs read without help (no, taken_at in ISO 8601 with its offset, value as a
// number, unit "C" or "F") and the texts the table shows (time, value_text, unit_text).
// Fields the row lacks are null.
QByteArray readingPayload(int64_t recording, int64_t seq, const JournalRow& row);
