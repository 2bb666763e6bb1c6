// The program with a simulated cable and thermometer plugged in before the window first shows,
// for trying it without the instrument; --record and --list-devices see the same cable.
#include "app/ProgramCommandLine.h"
#include "app/TFCOMM.h"
#include "app/TqApplication.h"
#include "dialogs/ScreenMessages.h"
#include "font/LcdFont.h"
#include "headless/RecorderProgram.h"
#include "journal/RecordingJournal.h"
#include "link/DeviceListing.h"
#include "link/SerialPortDirectory.h"
#include "sim/SimulatedCableOutage.h"
#include "sim/SimulatedHidBackend.h"

#include <QTimer>

#include <cstdio>

namespace {

// The simulated bus with the demo's cable in it, pulled out and plugged in again as the command
// line asks, on `context`'s thread.
std::shared_ptr<SimulatedHidBackend> demoBus(const ProgramCommandLine::DemoSettings& demo, QObject* context)
{
    auto bus = std::make_shared<SimulatedHidBackend>();
    SimulatedCable::Options cable;
    cable.thermometer.changePerSecond = demo.changePerSecond;
    const SimulatedHidBackend::DeviceId cableId = bus->plugCable(cable);
    if (demo.unplugAfter && context) {
        scheduleCableOutage(*bus, cableId, {*demo.unplugAfter, demo.replugAfter},
                            [context](std::chrono::milliseconds delay, std::function<void()> action) {
                                QTimer::singleShot(delay, context, std::move(action));
                            });
    }
    return bus;
}

}  // namespace

int main(int argc, char** argv)
{
    const ProgramCommandLine commandLine(ProgramCommandLine::Program::Demo,
                                         ProgramCommandLine::argumentsOf(argc, argv));
    // The demo's readings are kept apart from the instrument's.
    const QString journalFolder = RecordingJournal::defaultFolder() + QStringLiteral("/demo");
    const QString name = ProgramCommandLine::programName(ProgramCommandLine::Program::Demo);
    const ProgramCommandLine::DemoSettings& demo = commandLine.demo();
    switch (commandLine.action()) {
    case ProgramCommandLine::Action::Run:
        break;
    case ProgramCommandLine::Action::Record:
        return runRecorder(argc, argv, name, commandLine.record(), journalFolder,
                           [&demo](QObject* context) { return demoBus(demo, context); });
    case ProgramCommandLine::Action::ListDevices:
        std::fputs(listDevices(*demoBus(demo, nullptr), SerialPortDirectory()).toLocal8Bit().constData(), stdout);
        return 0;
    default:
        return commandLine.answer(journalFolder, stdout, stderr);
    }

    TqApplication app(argc, argv, screenMessages());
    registerLcdFont();
    TFCOMM window(screenMessages(), demoBus(demo, &app), commandLine.comPorts(), journalFolder);
    if (const std::optional<DeviceChoice> device = commandLine.deviceChoice())
        window.useDevice(*device);
    window.startPublishing(commandLine.mqttUrl(), commandLine.record().mqttTopicBranch);
    window.show();
    window.restoreUnsavedRecording();
    return app.exec();
}
