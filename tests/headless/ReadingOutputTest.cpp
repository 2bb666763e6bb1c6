// The recorder's output: each reading one line as it is recorded, and a file that a kill or a
// power cut left with half a line mended before anything more is appended.
#include "headless/ReadingOutput.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Registers JournalRow with Qt's metatype system so that it can be a column type in the QTest data
// tables below; addColumn<JournalRow> and QFETCH need this.
Q_DECLARE_METATYPE(JournalRow)

namespace {

// Only the number and the value vary. takenAt carries an offset of 3600 s, so every expected line
// shows the local clock time 15:58:03.250 followed by "+01:00". The time, valueText and unitText
// fields are filled in but never appear in an expected line.
JournalRow reading(int32_t no, double value)
{
    return {.no = no,
            .time = "12:00:00",
            .valueText = " 25.3",
            .unitText = "#",
            .takenAt = QDateTime(QDate(2026, 12, 11), QTime(15, 58, 3, 250), Qt::OffsetFromUTC, 3600),
            .value = value,
            .unit = "C"};
}

// A file that cannot be opened yields a marker text instead of empty bytes, so it never equals an
// expected content. An expected empty file then still fails when the file is missing.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class ReadingOutputTest : public QObject {
    Q_OBJECT

private slots:
    void lineOfEachFormat_data()
    {
        QTest::addColumn<JournalRow>("row");
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("line");
        // Only time and takenAt are set. The number, value and unit are left at their defaults,
        // which the expected lines below show as empty CSV fields and as JSON nulls.
        const JournalRow bare{.time = "12:00:00", .takenAt = reading(1, 0).takenAt};
        // The formats are kept as ints because the data column is an int; lineOfEachFormat casts
        // each one back to ReadingOutput::Format.
        const auto csv = int(ReadingOutput::Format::Csv);
        const auto json = int(ReadingOutput::Format::JsonLines);
        // A CSV line ends in CR LF and a JSON line in LF alone. The value comes from the numeric
        // field: 25.3 prints as "25.3", not as the row's " 25.3" text, and unit "C" is shown with
        // a degree sign before it.
        QTest::newRow("csv") << reading(7, 25.3) << csv
                             << QByteArray("7,2026-12-11T15:58:03.250+01:00,25.3,\u00B0C\r\n");
        QTest::newRow("json") << reading(7, 25.3) << json
                              << QByteArray("{\"no\":7,\"taken_at\":\"2026-12-11T15:58:03.250+01:00\",\"value\":25.3,"
                                            "\"unit\":\"\u00B0C\"}\n");
        // A negative value is written as a bare JSON number, with no quotes and no padding.
        QTest::newRow("json negative") << reading(8, -0.5) << json
                                       << QByteArray("{\"no\":8,\"taken_at\":\"2026-12-11T15:58:03.250+01:00\","
                                                     "\"value\":-0.5,\"unit\":\"\u00B0C\"}\n");
        // All four columns stay even when three are empty, so the line still has three commas.
        QTest::newRow("csv without number, value, unit")
            << bare << csv << QByteArray(",2026-12-11T15:58:03.250+01:00,,\r\n");
        QTest::newRow("json without number, value, unit")
            << bare << json
            << QByteArray("{\"no\":null,\"taken_at\":\"2026-12-11T15:58:03.250+01:00\",\"value\":null,\"unit\":null}\n");
    }
    // Compares the bytes of one formatted line exactly, so the line ending is checked as well.
    void lineOfEachFormat()
    {
        QFETCH(JournalRow, row);
        QFETCH(int, format);
        QFETCH(QByteArray, line);
        QCOMPARE(ReadingOutput::line(row, ReadingOutput::Format(format)), line);
    }

    // Whatever the file held, it ends with whole lines and the new reading after them; a CSV
    // file gets its header only when nothing else is in it.
    void appendsAfterTheLastWholeLine_data()
    {
        // `before` is what the file holds first, `name` chooses the format by its suffix, and
        // `after` is the whole file expected after one write.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("after");
        // Only CSV files get this header; every JSON row below expects none.
        const QByteArray header = "No,Date and time,Value,Unit\r\n";
        const QByteArray one = ReadingOutput::line(reading(1, 21.5), ReadingOutput::Format::Csv);
        const QByteArray two = ReadingOutput::line(reading(2, 21.5), ReadingOutput::Format::Csv);
        const QByteArray jsonOne = ReadingOutput::line(reading(1, 21.5), ReadingOutput::Format::JsonLines);
        const QByteArray jsonTwo = ReadingOutput::line(reading(2, 21.5), ReadingOutput::Format::JsonLines);
        // An empty CSV file gets the header first, then the row.
        QTest::newRow("new csv") << QByteArray() << "r.csv" << header + two;
        QTest::newRow("whole csv") << header + one << "r.csv" << header + one + two;
        // The half-written "3,2026-12" is cut back to the end of the last whole line before row 2
        // is added, so no fragment stays between rows.
        QTest::newRow("half a line") << header + one + "3,2026-12" << "r.csv" << header + one + two;
        // A file holding no whole line counts as empty, so the broken header is replaced by a full
        // one.
        QTest::newRow("half a header") << QByteArray("No,Da") << "r.csv" << header + two;
        // In a JSON Lines file a cut-off object is dropped the same way, and no header is added.
        QTest::newRow("half a json line") << jsonOne + "{\"no\":2,\"ta" << "r.jsonl" << jsonOne + jsonTwo;
        // A cut-off line longer than one block of the backwards search.
        QTest::newRow("long tail") << jsonOne + QByteArray(10000, 'x') << "r.jsonl" << jsonOne + jsonTwo;
    }
    void appendsAfterTheLastWholeLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, name);
        QFETCH(QByteArray, after);
        // The folder and the file in it are removed when the test ends.
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();

        // formatOf is expected to map "r.csv" to Csv and "r.jsonl" to JsonLines; the expected
        // contents depend on that mapping.
        ReadingOutput output(path, ReadingOutput::formatOf(path));
        // write reports success with true.
        QVERIFY(output.write(reading(2, 21.5)));
        QCOMPARE(contents(path), after);
    }

    // An output whose file cannot be made fails at construction with an exception, not at the
    // first write.
    void unwritableFileIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 ReadingOutput(QStringLiteral("/nonexistent/readings.csv"), ReadingOutput::Format::Csv));
    }
};

QTEST_GUILESS_MAIN(ReadingOutputTest)
#include "ReadingOutputTest.moc"
