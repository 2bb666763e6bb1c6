// The recorder without a window, on a simulated bus and a pseudo-terminal, in a QCoreApplication:
// it takes only the instrument it is given, writes each reading as the journal keeps it, waits
// for a pulled cable and goes on into the same recording, and says why it cannot start.
#include "headless/ConsoleStatus.h"
#include "headless/HeadlessRecorder.h"
#include "journal/JournalDatabase.h"
#include "journal/RecordingJournal.h"
#include "record/MeasurementTable.h"
#include "session/MeasurementSession.h"
#include "sim/SerialLineThermometer.h"
#include "sim/SimulatedHidBackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

constexpr int kWaitMs = 20000;

// Everything said on standard error, kept in a file of its own.
struct CapturedStatus {
    std::FILE* file = std::tmpfile();
    ConsoleStatus status{QStringLiteral("tq612"), file, false};
    ~CapturedStatus() { std::fclose(file); }
    QString text() const
    {
        std::fflush(file);
        std::rewind(file);
        QByteArray bytes;
        char block[4096];
        while (const size_t got = std::fread(block, 1, sizeof block, file))
            bytes.append(block, qsizetype(got));
        return QString::fromLocal8Bit(bytes);
    }
};

std::shared_ptr<SimulatedHidBackend> fastBus()
{
    return std::make_shared<SimulatedHidBackend>(SimulatedHidBackend::Options{SimulatedHidBackend::Pacing::RealTime, 10.0});
}

SimulatedCable::Options cableAt(double celsius)
{
    SimulatedCable::Options options;
    options.thermometer.roomTemperature = celsius;
    options.thermometer.changePerSecond = 0;
    return options;
}

// The values of the CSV file's readings, in order.
QList<double> csvValues(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<double> values;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty())
            values << lines[i].split(',').value(2).toDouble();
    }
    return values;
}

RecordOptions recordOptions(const QString& device, const QString& output, int64_t count)
{
    RecordOptions options;
    options.device = device;
    options.repeat = true;
    options.count = count;
    options.output = output;
    return options;
}

}  // namespace

class HeadlessRecorderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication")); }

    // Two identical cables told apart by serial number and by socket, each with a thermometer of
    // its own: a recorder given one of them writes only that cable's readings. (A program holds
    // one HID controller, so the two recorders take turns here; the kernel lane runs them as two
    // processes at once.)
    void recordsOnlyTheCableItIsGiven_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<double>("celsius");
        QTest::newRow("by serial number") << "serial-number:AAA1" << 10.0;
        QTest::newRow("by socket") << "usb:1-1.3" << 40.0;
    }
    void recordsOnlyTheCableItIsGiven()
    {
        QFETCH(QString, device);
        QFETCH(double, celsius);
        QTemporaryDir folder;
        auto bus = fastBus();
        bus->plugCable(cableAt(10.0), {.serialNumber = QStringLiteral("AAA1"), .portPath = QStringLiteral("1-1.2")});
        bus->plugCable(cableAt(40.0), {.serialNumber = QStringLiteral("BBB2"), .portPath = QStringLiteral("1-1.3")});
        CapturedStatus said;
        const QString output = folder.filePath(QStringLiteral("r.csv"));
        HeadlessRecorder recorder({recordOptions(device, output, 6), bus, {}, folder.path()}, said.status);
        QSignalSpy done(&recorder, &HeadlessRecorder::finished);
        recorder.start();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWaitMs);
        QCOMPARE(done.takeFirst().value(0).toInt(), int(HeadlessRecorder::Done));

        const QList<double> values = csvValues(output);
        QCOMPARE(values.size(), 6);
        for (const double value : values)
            QVERIFY2(qAbs(value - celsius) < 1.0, qPrintable(QString::number(value)));
        recorder.session().journal()->flush();
        JournalDatabase kept(folder.filePath(RecordingJournal::kFileName), JournalDatabase::Access::ReadOnly);
        QCOMPARE(kept.recordings().size(), size_t(1));
        QCOMPARE(kept.recordings()[0].rows, int64_t(6));
        QCOMPARE(kept.recordings()[0].device, device);
        QCOMPARE(kept.recordings()[0].origin, JournalOrigin::Recorder);
    }

    // The meter on a serial line, named by its tty.
    void recordsFromASerialPortNamedByItsPath()
    {
        QTemporaryDir folder;
        SerialLineThermometer meter;
        CapturedStatus said;
        const QString output = folder.filePath(QStringLiteral("serial.jsonl"));
        RecordOptions options = recordOptions(meter.portPath(), output, 3);
        options.format = ReadingOutput::Format::JsonLines;
        HeadlessRecorder recorder({options, fastBus(), {}, folder.path()}, said.status);
        QSignalSpy done(&recorder, &HeadlessRecorder::finished);
        recorder.start();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWaitMs);
        QCOMPARE(done.takeFirst().value(0).toInt(), int(HeadlessRecorder::Done));
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("{\"no\":1,"));
    }

    // A pulled cable is waited for, and the recording goes on in the same journal recording with
    // the numbers going on; told to, the recorder exits with 3 instead.
    void waitsForThePulledCableUnlessToldToExit_data()
    {
        QTest::addColumn<bool>("exitOnUnplug");
        QTest::newRow("wait") << false;
        QTest::newRow("exit") << true;
    }
    void waitsForThePulledCableUnlessToldToExit()
    {
        QFETCH(bool, exitOnUnplug);
        QTemporaryDir folder;
        auto bus = fastBus();
        const auto cable = bus->plugCable(cableAt(20.0), {.portPath = QStringLiteral("1-4")});
        CapturedStatus said;
        RecordOptions options = recordOptions({}, folder.filePath(QStringLiteral("r.csv")), 8);
        options.exitOnUnplug = exitOnUnplug;
        HeadlessRecorder recorder({options, bus, {}, folder.path()}, said.status);
        QSignalSpy done(&recorder, &HeadlessRecorder::finished);
        recorder.start();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.recorded() >= 3, kWaitMs);
        // A mouse plugged in meanwhile is not taken for the cable.
        bus->unplug(cable);
        bus->plugDevice({.product = QStringLiteral("Mouse")});
        if (exitOnUnplug) {
            QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWaitMs);
            QCOMPARE(done.takeFirst().value(0).toInt(), int(HeadlessRecorder::Unplugged));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(said.text().contains(QStringLiteral("Waiting for usb:1-4")), kWaitMs);
        const int64_t before = recorder.recorded();
        bus->replug(cable);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWaitMs);
        QCOMPARE(done.takeFirst().value(0).toInt(), int(HeadlessRecorder::Done));
        QVERIFY(before < 8);
        QVERIFY2(said.text().contains(QStringLiteral("usb:1-4 is back")), qPrintable(said.text()));

        recorder.session().journal()->flush();
        JournalDatabase kept(folder.filePath(RecordingJournal::kFileName), JournalDatabase::Access::ReadOnly);
        QCOMPARE(kept.recordings().size(), size_t(1));
        QCOMPARE(kept.recordings()[0].rows, int64_t(8));
        const MeasurementTable& table = recorder.session().table();
        for (int row = 1; row < table.rowCount(); ++row)
            QVERIFY(*table.row(row).no() > *table.row(row - 1).no());
    }

    // Every stored reading comes out, the two equal ones in a row included, and the download's
    // end mark ends the run.
    void downloadFetchesEveryStoredReadingAndEnds()
    {
        QTemporaryDir folder;
        auto bus = fastBus();
        SimulatedCable::Options cable;
        cable.thermometer.storedReadings = {21.3, 21.4, 21.4, 21.6};
        bus->plugCable(cable);
        CapturedStatus said;
        RecordOptions options = recordOptions({}, folder.filePath(QStringLiteral("stored.csv")), 100);
        options.repeat = false;
        options.download = true;
        HeadlessRecorder recorder({options, bus, {}, folder.path()}, said.status);
        QSignalSpy done(&recorder, &HeadlessRecorder::finished);
        recorder.start();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWaitMs);
        QCOMPARE(done.takeFirst().value(0).toInt(), int(HeadlessRecorder::Done));
        QCOMPARE(csvValues(folder.filePath(QStringLiteral("stored.csv"))), (QList<double>{21.3, 21.4, 21.4, 21.6}));
    }

    void saysWhyItCannotStart_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("told");
        QTest::newRow("no such cable") << "usb:9-9" << "-" << "No cable matches --device usb:9-9";
        QTest::newRow("no such tty") << "/dev/ttyUSB97" << "-" << "Cannot open the serial port /dev/ttyUSB97";
        QTest::newRow("output") << "" << "/nonexistent/r.csv" << "Cannot open /nonexistent/r.csv";
    }
    void saysWhyItCannotStart()
    {
        QFETCH(QString, device);
        QFETCH(QString, output);
        QFETCH(QString, told);
        QTemporaryDir folder;
        auto bus = fastBus();
        bus->plugCable();
        CapturedStatus said;
        HeadlessRecorder recorder({recordOptions(device, output, 1), bus, {}, folder.path()}, said.status);
        QSignalSpy done(&recorder, &HeadlessRecorder::finished);
        recorder.start();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWaitMs);
        QCOMPARE(done.takeFirst().value(0).toInt(), int(HeadlessRecorder::Failed));
        QVERIFY2(said.text().contains(told), qPrintable(said.text()));
    }
};

QTEST_GUILESS_MAIN(HeadlessRecorderTest)
#include "HeadlessRecorderTest.moc"
