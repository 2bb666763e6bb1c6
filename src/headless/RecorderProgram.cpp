/*
 * Runs a whole recording from the command line: it sets up signal handling, an application without
 * a window, the MQTT settings and the recorder, then runs the event loop until the recorder
 * finishes and returns its exit status.
 */
#include "headless/RecorderProgram.h"

#include "base/ProgramError.h"
#include "headless/ConsoleStatus.h"
#include "headless/HeadlessRecorder.h"
#include "headless/StopSignals.h"
#include "link/HidBackend.h"

#include <QCoreApplication>

#include <unistd.h>

int runRecorder(int argc, char** argv, const QString& programName, const RecordOptions& options,
                const QString& journalFolder, const BusMaker& makeBus)
{
    ConsoleStatus status(programName, stderr, ::isatty(STDERR_FILENO) == 1);
    try {
        // Declared before the application, so the signals are blocked before it can start a
        // thread, and the signal watcher is destroyed after the application.
        StopSignals stopSignals;
        QCoreApplication app(argc, argv);
        QString problem;
        // A settings problem is reported and ends the run as Failed before any instrument is
        // touched.
        std::optional<MqttSettings> mqtt = loadMqttSettings(defaultMqttConfigPath(), options.mqttUrl, problem, options.mqttTopicBranch);
        if (!problem.isEmpty()) {
            status.say(problem);
            return HeadlessRecorder::Failed;
        }
        std::shared_ptr<HidBackend> bus = makeBus ? makeBus(&app) : nullptr;
        HeadlessRecorder recorder({options, std::move(bus), {}, journalFolder, std::move(mqtt)}, status);
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &recorder, [&recorder] { recorder.stop(); });
        // The status carried by finished becomes exit's code, and so the value app.exec returns.
        QObject::connect(&recorder, &HeadlessRecorder::finished, &app, &QCoreApplication::exit);
        // Watching starts after the connections are made, so a signal that arrived early is read
        // once the loop runs and still reaches recorder.stop.
        stopSignals.watch();
        recorder.start();
        return app.exec();
    } catch (const std::exception& error) {
        // A failure in making the signals, the application or the recorder ends the run as Failed,
        // with its text on the console.
        status.say(failureText(error));
        return HeadlessRecorder::Failed;
    }
}
