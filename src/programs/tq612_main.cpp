/*
 * Starts the instrument program. Depending on the command line, it records without a window, lists
 * the HID devices and serial ports, answers other requests and exits, or opens the main window.
 */
#include "app/ProgramCommandLine.h"
#include "app/TFCOMM.h"
#include "app/TqApplication.h"
#include "dialogs/ScreenMessages.h"
#include "font/LcdFont.h"
#include "headless/RecorderProgram.h"
#include "journal/RecordingJournal.h"
#include "link/DeviceListing.h"
#include "link/SerialPortDirectory.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const ProgramCommandLine commandLine(ProgramCommandLine::Program::Instrument,
                                         ProgramCommandLine::argumentsOf(argc, argv));
    // The demo program uses a demo subfolder of this folder, so the two programs keep separate
    // journals.
    const QString journalFolder = RecordingJournal::defaultFolder();
    const QString name = ProgramCommandLine::programName(ProgramCommandLine::Program::Instrument);
    switch (commandLine.action()) {
    case ProgramCommandLine::Action::Run:
        break;
    case ProgramCommandLine::Action::Record:
        return runRecorder(argc, argv, name, commandLine.record(), journalFolder);
    case ProgramCommandLine::Action::ListDevices:
        // Lists the platform's HID devices together with the serial ports under "/".
        std::fputs(listDevices(*createPlatformHidBackend(), SerialPortDirectory()).toLocal8Bit().constData(), stdout);
        return 0;
    default:
        // Any other action is handled entirely by the command line object, and its result is the
        // exit code.
        return commandLine.answer(journalFolder, stdout, stderr);
    }
    TqApplication app(argc, argv, screenMessages());
    registerLcdFont();
    // Unlike the demo, no simulated bus is passed in here.
    TFCOMM window(screenMessages(), {}, commandLine.comPorts(), journalFolder);
    // A device given on the command line is chosen before the window first shows.
    if (const std::optional<DeviceChoice> device = commandLine.deviceChoice())
        window.useDevice(*device);
    window.startPublishing(commandLine.mqttUrl());
    window.show();
    window.restoreUnsavedRecording();
    return app.exec();
}
