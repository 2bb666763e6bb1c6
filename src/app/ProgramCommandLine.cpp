/*
 * Turns a program's argument list into one Action and the settings that go with it, before any
 * application object exists. The constructor runs parse once, and parse stops at the first thing
 * that decides the outcome: a parse error, then help, then version, then the journal commands,
 * then --list-devices, then the recording and demo options. Every rejection goes through refuse,
 * which sets Action::Refuse and a message that names the program. answer later either hands the
 * two journal actions to RecordingCommands or prints m_message, and exitCode gives 2 for a refusal
 * and 0 otherwise.
 */
#include "app/ProgramCommandLine.h"

#include "app/RecordCommandLine.h"
#include "app/RecordingCommands.h"

#include <QCommandLineParser>

#include <cmath>

namespace {

// Under the version line, in the form help2man turns into the manual page's copyright section.
const QString kTerms = QStringLiteral(
    "Copyright 2026 the TQ-612 interface program developers.\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n");

// Upper bound for --change-rate, checked in parse; the option's help text also says at most 100.
constexpr double kMaxChangePerSecond = 100.0;
// One day in seconds (86400), the longest value secondsFrom accepts for --unplug-after and
// --replug-after.
constexpr double kMaxSeconds = 24 * 60 * 60;

// A number of seconds above zero and at most a day; nullopt when the text is not one.
std::optional<std::chrono::milliseconds> secondsFrom(const QString& text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // !(seconds > 0) turns away zero and negatives, and also NaN, for which every comparison is
    // false.
    if (!ok || !(seconds > 0) || seconds > kMaxSeconds)
        return std::nullopt;
    // Rounded to the nearest millisecond, so "1.2345" becomes llround(1234.5) = 1235 ms.
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

}  // namespace

// The whole outcome is fixed here; the accessors only read back what parse left in the members.
ProgramCommandLine::ProgramCommandLine(Program program, const QStringList& arguments) : m_program(program)
{
    parse(arguments);
}

void ProgramCommandLine::parse(const QStringList& arguments)
{
    const Program program = m_program;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        program == Program::Demo
            ? QStringLiteral("Tries the TQ-612 interface program with a simulated thermometer and cable plugged in.")
            : QStringLiteral("Shows, records, saves and prints the readings of a TQ-612 thermometer attached "
                             "through its USB interface cable."));
    // Qt's own help option also offers Qt's options, which only an application object knows.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    const QCommandLineOption changeRate(
        QStringLiteral("change-rate"),
        QStringLiteral("How fast the simulated reading wanders around room temperature, in degrees Celsius per "
                       "second (default 0.1; 0 holds it still, at most 100)."),
        QStringLiteral("degrees"));
    const QCommandLineOption unplugAfter(
        QStringLiteral("unplug-after"),
        QStringLiteral("Pulls the simulated cable out this many seconds after the start, to show what the "
                       "program does when the cable goes away."),
        QStringLiteral("seconds"));
    const QCommandLineOption replugAfter(
        QStringLiteral("replug-after"),
        QStringLiteral("With --unplug-after: plugs the cable in again this many seconds after pulling it out "
                       "(default 5)."),
        QStringLiteral("seconds"));
    const QCommandLineOption recordings(
        QStringLiteral("recordings"),
        QStringLiteral("Lists the recordings in the journal, where every recorded reading is kept as it arrives, "
                       "and exits."));
    const QCommandLineOption exportRecording(
        QStringLiteral("export-recording"),
        QStringLiteral("Writes recording <id> of the journal (see --recordings) to <file> and exits: a name ending "
                       "in .csv gets comma-separated values, .xml an XML data packet, any other name a "
                       "tab-separated text report."),
        QStringLiteral("id"));
    // The demo's three options are added only for Program::Demo, so passing one of them to the
    // instrument makes parse fail as an unknown option.
    parser.addOptions({help, version, recordings, exportRecording});
    parser.addOptions(RecordCommandLine::options());
    // The positional file is accepted for every action so that parsing succeeds; the branches
    // below refuse it wherever it has no place.
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("With --export-recording: the file to write."),
                                 QStringLiteral("[file]"));
    if (program == Program::Demo)
        parser.addOptions({changeRate, unplugAfter, replugAfter});

    // An unknown option or a missing value becomes a refusal carrying the parser's own error text;
    // refuse returns void, so "return refuse(...)" ends parse there.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.isSet(help)) {
        // Without an application object the parser's usage line names no program.
        const QString options = parser.helpText().section(QLatin1Char('\n'), 1);
        m_action = Action::ShowHelp;
        // "or:" lines are how help2man, which makes the manual pages, knows more usage lines.
        m_message = QStringLiteral("Usage: %1 [options]\n"
                                   "  or:  %1 --record [--device <device>] [options]\n"
                                   "  or:  %1 --list-devices\n"
                                   "  or:  %1 --recordings\n"
                                   "  or:  %1 --export-recording <id> <file>\n")
                        .arg(programName(program))
                    + options;
        return;
    }
    // Checked after help, so "-h -v" shows the help.
    if (parser.isSet(version)) {
        m_action = Action::ShowVersion;
        m_message = QStringLiteral("%1 %2\n").arg(programName(program), QStringLiteral(TQ612_VERSION)) + kTerms;
        return;
    }
    // Handled before the positional check below, because --export-recording takes its file as a
    // positional argument.
    if (parser.isSet(recordings) || parser.isSet(exportRecording))
        return parseJournalCommand(parser);
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
    // Looked up by name because this option comes from RecordCommandLine::options() and has no
    // local QCommandLineOption.
    if (parser.isSet(QStringLiteral("list-devices"))) {
        if (parser.isSet(QStringLiteral("record")))
            return refuse(QStringLiteral("--list-devices and --record do not go together."));
        m_action = Action::ListDevices;
        return;
    }
    const bool record = parser.isSet(QStringLiteral("record"));
    if (!record) {
        // Without --record, a recorder-only option is refused rather than ignored; "--count 5"
        // alone gives "--count goes with --record.".
        for (const QString& name : RecordCommandLine::recorderOnlyNames()) {
            if (parser.isSet(name))
                return refuse(QStringLiteral("--%1 goes with --record.").arg(name));
        }
    }
    // Runs even without --record, so a window run still gets --device and --mqtt checked and
    // stored in m_record.
    if (const QString problem = RecordCommandLine::read(parser, m_record); !problem.isEmpty())
        return refuse(problem);
    // Without --record the action stays Run, its default.
    if (record)
        m_action = Action::Record;
    // The instrument ends here, since it has no demo options.
    if (program == Program::Instrument)
        return;
    // Every demo run, recording or not, gets this topic branch in m_record; the instrument never
    // sets it here.
    m_record.mqttTopicBranch = QStringLiteral("demo");

    if (parser.isSet(changeRate)) {
        bool ok = false;
        const double rate = parser.value(changeRate).toDouble(&ok);
        // Accepts 0, which holds the reading still, up to 100; !(rate >= 0) rejects negatives and
        // NaN.
        if (!ok || !(rate >= 0) || rate > kMaxChangePerSecond)
            return refuse(QStringLiteral("--change-rate takes degrees per second from 0 to 100, not '%1'.")
                              .arg(parser.value(changeRate)));
        m_demo.changePerSecond = rate;
    }
    if (parser.isSet(unplugAfter)) {
        m_demo.unplugAfter = secondsFrom(parser.value(unplugAfter));
        // secondsFrom's nullopt is both the failure signal and the value left in unplugAfter.
        if (!m_demo.unplugAfter)
            return refuse(QStringLiteral("--unplug-after takes seconds above 0 and at most a day, not '%1'.")
                              .arg(parser.value(unplugAfter)));
    }
    if (parser.isSet(replugAfter)) {
        // Relies on --unplug-after having been read just above.
        if (!m_demo.unplugAfter)
            return refuse(QStringLiteral("--replug-after needs --unplug-after."));
        const auto seconds = secondsFrom(parser.value(replugAfter));
        if (!seconds)
            return refuse(QStringLiteral("--replug-after takes seconds above 0 and at most a day, not '%1'.")
                              .arg(parser.value(replugAfter)));
        // When --replug-after is absent, replugAfter keeps its default of 5000 ms.
        m_demo.replugAfter = *seconds;
    }
}

// Reached only when --recordings or --export-recording is set and neither help nor version was
// asked for.
void ProgramCommandLine::parseJournalCommand(const QCommandLineParser& parser)
{
    const bool list = parser.isSet(QStringLiteral("recordings"));
    // Empty when --export-recording is not set; only the export path below reads it.
    const QString id = parser.value(QStringLiteral("export-recording"));
    const QStringList files = parser.positionalArguments();
    if (list && parser.isSet(QStringLiteral("export-recording")))
        return refuse(QStringLiteral("--recordings and --export-recording do not go together."));
    // Only the window uses the demo's settings; quietly dropping them would hide a mistake.
    if (m_program == Program::Demo) {
        // The demo's options are refused here, because these commands open no window and would
        // otherwise drop them without a word.
        for (const QString& option : {QStringLiteral("change-rate"), QStringLiteral("unplug-after"),
                                      QStringLiteral("replug-after")}) {
            if (parser.isSet(option))
                return refuse(QStringLiteral("--%1 is for the window, which --%2 does not open.")
                                  .arg(option, list ? QStringLiteral("recordings") : QStringLiteral("export-recording")));
        }
    }
    if (list) {
        if (!files.isEmpty())
            return refuse(QStringLiteral("Unexpected argument '%1'.").arg(files.constFirst()));
        m_action = Action::ListRecordings;
        return;
    }
    bool ok = false;
    // toLongLong fails on text such as "7a" or an empty value; ids start at 1, so "0" and "-3" are
    // refused as well.
    const qint64 recording = id.toLongLong(&ok);
    if (!ok || recording <= 0)
        return refuse(QStringLiteral("--export-recording takes the id of a recording that --recordings lists, "
                                     "not '%1'.")
                          .arg(id));
    // An empty first argument ("") counts as no file.
    if (files.isEmpty() || files.constFirst().isEmpty())
        return refuse(QStringLiteral("--export-recording needs the file to write: --export-recording <id> <file>."));
    if (files.size() > 1)
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(files.at(1)));
    m_action = Action::ExportRecording;
    m_recordingId = recording;
    m_exportFile = files.constFirst();
}

// m_record.device only holds text that DeviceChoice::parse already accepted in
// RecordCommandLine::read; it is parsed again here to build the value, and the error text is
// discarded.
std::optional<DeviceChoice> ProgramCommandLine::deviceChoice() const
{
    QString error;
    return m_record.device.isEmpty() ? std::nullopt : DeviceChoice::parse(m_record.device, error);
}

ComPortPaths ProgramCommandLine::comPorts() const
{
    const std::optional<DeviceChoice> device = deviceChoice();
    // When the device is a serial port, COM1 becomes that port's path through firstPortAt; any
    // other device, or none, keeps onBoardComPortPath.
    return device && device->isSerialPort() ? firstPortAt(device->serialPortPath()) : ComPortPaths(onBoardComPortPath);
}

QStringList ProgramCommandLine::argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    // argv[0] stays first, as the constructor expects, and each argument is decoded in the
    // locale's 8-bit encoding.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString ProgramCommandLine::programName(Program program)
{
    return program == Program::Demo ? QStringLiteral("tq612-demo") : QStringLiteral("tq612");
}

int ProgramCommandLine::exitCode() const
{
    // 2 for a refusal; help, version and every other action give 0.
    return m_action == Action::Refuse ? 2 : 0;
}

int ProgramCommandLine::answer(const QString& journalFolder, std::FILE* out, std::FILE* errors) const
{
    // Built for every action but used only by the two journal cases.
    RecordingCommands journal(programName(m_program), journalFolder, out, errors);
    switch (m_action) {
    case Action::ListRecordings:
        return journal.list();
    case Action::ExportRecording:
        return journal.exportRecording(m_recordingId, m_exportFile);
    default:
        // Refusals go to errors, help and version to out; for Run, Record and ListDevices
        // m_message is empty, so nothing is printed and 0 is returned.
        std::fputs(m_message.toLocal8Bit().constData(), m_action == Action::Refuse ? errors : out);
        return exitCode();
    }
}

void ProgramCommandLine::refuse(const QString& problem)
{
    m_action = Action::Refuse;
    // With the instrument and a --count without --record this gives "tq612: --count goes with
    // --record.\nTry 'tq612 --help'.\n".
    m_message = QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(programName(m_program), problem);
}
