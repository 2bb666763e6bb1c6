#pragma once

#include "headless/RecordOptions.h"

#include <QString>

#include <functional>
#include <memory>

class HidBackend;
class QObject;

// The whole run of `--record`: the stop signals taken before any thread starts, an application
// without a display, the recorder, and its exit status (0 done, 1 the instrument or the output
// could not be had, 3 the instrument went away with --exit-on-unplug).
//
// makeBus gives the HID devices (null: the platform's), made once the application exists; its
// context object lives as long as the run, for whatever the bus needs to schedule.
using BusMaker = std::function<std::shared_ptr<HidBackend>(QObject* context)>;
int runRecorder(int argc, char** argv, const QString& programName, const RecordOptions& options,
                const QString& journalFolder, const BusMaker& makeBus = {});
