#pragma once

#include "headless/ReadingOutput.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

// How `--record` records: which instrument, the record bar's rules, when to stop and where the
// readings go besides the journal (a file or standard output, and an MQTT broker).
struct RecordOptions {
    QString device;                             // a device as --device names it; empty: the program's own choice
    QString mqttUrl;                            // the broker --mqtt names; empty: the settings file's, if any
    QString mqttTopicBranch;                    // a topic level of the program's own under the prefix
    std::optional<int32_t> intervalSeconds;     // the sampling interval; none: every reading is a candidate
    bool repeat = false;                        // record a reading that repeats the one before
    bool download = false;                      // fetch the stored readings, then stop
    std::optional<std::chrono::milliseconds> duration;
    std::optional<int64_t> count;
    QString output = QStringLiteral("-");       // a file, or "-" for standard output
    ReadingOutput::Format format = ReadingOutput::Format::Csv;
    bool exitOnUnplug = false;
};
