/*
 * Defines the options that the window, the demo and the headless recorder share, and turns their
 * parsed values into a RecordOptions. options() gives the list a parser registers, and
 * recorderOnlyNames() gives the ones that only make sense with --record. read() checks each option
 * that is set, in a fixed order, writes it into the RecordOptions and returns the first problem as
 * text, or empty text when every check passes. read() looks options up by name, so the parser must
 * already have registered options().
 */
#include "app/RecordCommandLine.h"

#include "link/DeviceChoice.h"
#include "publish/MqttBrokerUrl.h"

#include <QCommandLineParser>

#include <cmath>

namespace {

// QTimer counts in int milliseconds: a little over 24 days.
constexpr double kLongestSeconds = 24.0 * 24 * 60 * 60;

// Given a value name, the option takes an argument shown under that name in the help; without one
// it is a flag. Names are Latin-1 and descriptions UTF-8.
QCommandLineOption option(const char* name, const char* description, const char* value = nullptr)
{
    return value ? QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description), QString::fromLatin1(value))
                 : QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description));
}

}  // namespace

namespace RecordCommandLine {

QList<QCommandLineOption> options()
{
    // read() and ProgramCommandLine look these options up by the names given here, so a rename
    // must change those lookups as well.
    return {
        option("device",
               "The instrument to use when more than one is attached, as --list-devices names it: usb:<port path>, "
               "serial-number:<number>, /dev/hidraw<n>, or a serial port such as /dev/ttyUSB0.",
               "device"),
        option("mqtt",
               "Publishes every recorded reading to the MQTT broker at <url>: mqtt://host[:port], or "
               "mqtts://host[:port] for TLS. Replaces the broker of ~/.config/tq612/mqtt.conf, whose other settings "
               "still apply.",
               "url"),
        option("list-devices", "Lists the HID devices and serial ports, marking the cables, and exits."),
        option("record",
               "Records without a window: every reading into the journal and, one line each as it is recorded, "
               "into --output. Stops on Ctrl+C or SIGTERM."),
        option("interval", "With --record: records at most one reading every <seconds> (the sampling interval).",
               "seconds"),
        option("repeat", "With --record: records a reading also when it repeats the one before."),
        option("download", "With --record: fetches the readings stored in the thermometer, then exits."),
        option("duration", "With --record: stops after <seconds>.", "seconds"),
        option("count", "With --record: stops after <n> readings.", "n"),
        option("output",
               "With --record: the file the readings are appended to, or - for standard output (the default).",
               "file"),
        option("format",
               "With --record: csv or jsonl (one JSON object a line); by default jsonl for a file ending in .jsonl, "
               "csv otherwise.",
               "format"),
        option("exit-on-unplug",
               "With --record: exits with status 3 when the cable is pulled or the meter falls silent, instead of "
               "waiting for it to come back."),
    };
}

QStringList recorderOnlyNames()
{
    // All of options() except device, mqtt, list-devices and record; ProgramCommandLine refuses
    // each of these without --record.
    return {QStringLiteral("interval"), QStringLiteral("repeat"),   QStringLiteral("download"),
            QStringLiteral("duration"), QStringLiteral("count"),    QStringLiteral("output"),
            QStringLiteral("format"),   QStringLiteral("exit-on-unplug")};
}

QString read(const QCommandLineParser& parser, RecordOptions& record)
{
    // Each check returns at the first problem, so later options stay unread and record may be left
    // half filled.
    if (parser.isSet(QStringLiteral("device"))) {
        QString problem;
        const QString device = parser.value(QStringLiteral("device"));
        // Only the text is stored; callers parse it again when they need the DeviceChoice.
        if (!DeviceChoice::parse(device, problem))
            return problem;
        record.device = device;
    }
    if (parser.isSet(QStringLiteral("mqtt"))) {
        QString problem;
        const QString url = parser.value(QStringLiteral("mqtt"));
        if (!parseMqttBrokerUrl(url, problem))
            return QStringLiteral("--mqtt: %1").arg(problem);
        record.mqttUrl = url;
    }
    if (parser.isSet(QStringLiteral("interval"))) {
        bool ok = false;
        // Whole seconds only: "1.5" fails toInt and is refused.
        const int seconds = parser.value(QStringLiteral("interval")).toInt(&ok);
        if (!ok || seconds < 1)
            return QStringLiteral("--interval takes a whole number of seconds from 1, not '%1'.")
                .arg(parser.value(QStringLiteral("interval")));
        record.intervalSeconds = seconds;
    }
    // These flags are written on every call, so an absent flag sets false.
    record.repeat = parser.isSet(QStringLiteral("repeat"));
    record.download = parser.isSet(QStringLiteral("download"));
    record.exitOnUnplug = parser.isSet(QStringLiteral("exit-on-unplug"));
    if (parser.isSet(QStringLiteral("duration"))) {
        bool ok = false;
        const double seconds = parser.value(QStringLiteral("duration")).toDouble(&ok);
        // The limit, 24 days, is 2,073,600 s; times 1000 that is 2,073,600,000 ms, which stays
        // under the int maximum of 2,147,483,647 that QTimer can hold.
        if (!ok || !(seconds > 0) || seconds > kLongestSeconds)
            return QStringLiteral("--duration takes seconds above 0 and at most 24 days, not '%1'.")
                .arg(parser.value(QStringLiteral("duration")));
        record.duration = std::chrono::milliseconds(std::llround(seconds * 1000));
    }
    if (parser.isSet(QStringLiteral("count"))) {
        bool ok = false;
        const qlonglong count = parser.value(QStringLiteral("count")).toLongLong(&ok);
        if (!ok || count < 1)
            return QStringLiteral("--count takes a number of readings from 1, not '%1'.")
                .arg(parser.value(QStringLiteral("count")));
        record.count = count;
    }
    if (parser.isSet(QStringLiteral("output"))) {
        record.output = parser.value(QStringLiteral("output"));
        // "--output=" sets the option with an empty value, which is refused.
        if (record.output.isEmpty())
            return QStringLiteral("--output takes a file, or - for standard output.");
    }
    // "-" means standard output and always gets csv; any other name is judged by formatOf, which
    // per the --format help picks jsonl for a name ending in .jsonl.
    record.format = record.output == QStringLiteral("-") ? ReadingOutput::Format::Csv
                                                         : ReadingOutput::formatOf(record.output);
    // An explicit --format overrides whatever the file name chose.
    if (parser.isSet(QStringLiteral("format"))) {
        const QString format = parser.value(QStringLiteral("format"));
        if (format == QStringLiteral("csv"))
            record.format = ReadingOutput::Format::Csv;
        else if (format == QStringLiteral("jsonl"))
            record.format = ReadingOutput::Format::JsonLines;
        else
            return QStringLiteral("--format takes csv or jsonl, not '%1'.").arg(format);
    }
    // Empty text tells the caller that every option held.
    return {};
}

}  // namespace RecordCommandLine
