// A whole recording with a measurement session and no window: the simulated cable's readings
// through the real HID layer into table rows and chart points, then saved and loaded back.
#include "AnsweredMessages.h"
#include "ScreenlessPanels.h"
#include "dialogs/PlatformMessageBox.h"
#include "link/CableConnection.h"
#include "record/MeasurementTable.h"
#include "session/MeasurementSession.h"
#include "session/ReadingPipeline.h"
#include "journal/RecordingJournal.h"
#include "sim/SimulatedHidBackend.h"
#include "tablefile/TableExport.h"
#include "tablefile/TableImport.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

// Each slot builds its own MeasurementSession over a simulated HID backend, answered dialogs and
// screenless panels. No two sessions share state, except that the restore test's two sessions
// share a journal folder and a backend.
class SessionRecordingTest : public QObject {
    Q_OBJECT

private slots:
    void recordsSavesAndLoadsWithoutAWindow()
    {
        // By its clock, ten times faster than real: unpaced, the reader would race ahead of the
        // session by thousands of frames.
        auto bus = std::make_shared<SimulatedHidBackend>(
            SimulatedHidBackend::Options{SimulatedHidBackend::Pacing::RealTime, 10.0});
        // The cable is plugged before the session is made, so the session's device list names it,
        // as checked just below.
        bus->plugCable();
        AnsweredMessages dialogs;
        ScreenlessPanels panels;
        MeasurementSession session(panels.ports(dialogs), bus, {});
        QCOMPARE(panels.devices, QList<QByteArray>{"USB to Serial"});
        // The row of the device list that connecting will use.
        panels.selectedRow = 0;
        QList<int32_t> pages;
        connect(&session, &MeasurementSession::pageShown, this, [&pages](int32_t page) { pages << page; });


        // One call both connects and disconnects, and the value of panels.connect set before each
        // call decides which answer it gets.
        panels.connect = true;
        session.cable().connectOrDisconnect();
        const MeasurementTable& table = session.table();
        // Waits up to ten seconds for at least twenty rows.
        QTRY_VERIFY_WITH_TIMEOUT(table.rowCount() >= 20, 10000);
        panels.connect = false;
        session.cable().connectOrDisconnect();
        // No dialog appeared while connecting, recording or disconnecting.
        QVERIFY(dialogs.shown.isEmpty());

        // Every row is a chart point after the one the chart starts with, and every frame
        // reached the LCD and the indicator.
        const int rows = table.rowCount();
        const ChartSeries& points = session.chart().series(0);
        QCOMPARE(points.count(), int64_t(rows) + 1);
        for (int i = 0; i < rows; ++i) {
            QCOMPARE(*table.row(i).no(), i + 1);
            // Each point equals the row's value text, trimmed and parsed as a float, then widened
            // to double, so the chart and the table agree exactly.
            QCOMPARE(points.value(i + 1), double(table.row(i).value()->toByteArray().trimmed().toFloat()));
        }
        QVERIFY(panels.framesShown >= rows);
        // One blink of the indicator for each frame shown.
        QCOMPARE(panels.blinks, panels.framesShown);
        QCOMPARE(pages.size(), rows);
        // The recorder holds the number it will give next, one past the last row.
        QCOMPARE(session.recorder().recordNo(), rows + 1);

        QTemporaryDir folder;
        // The text report drops a value's leading blank; the packet keeps every byte.
        for (const auto& [name, keepsBlanks] : {std::pair{"recording.xml", true}, std::pair{"recording.txt", false}}) {
            const QString file = folder.filePath(QString::fromLatin1(name));
            // Each format is saved and then loaded into a fresh table. reportFailure only sets a
            // flag, so a failed load fails the test instead of showing a message.
            SaveTableToFile(session.table(), file, dialogs);
            MeasurementTable loaded;
            bool failed = false;
            LoadTableFromFile(file, loaded, false, {.progress = {}, .reportFailure = [&failed] { failed = true; }});
            QVERIFY(!failed);
            QCOMPARE(loaded.rowCount(), rows);
            for (int i = 0; i < rows; ++i) {
                QCOMPARE(*loaded.row(i).no(), *table.row(i).no());
                QCOMPARE(loaded.row(i).time()->toByteArray(), table.row(i).time()->toByteArray());
                const QByteArray value = table.row(i).value()->toByteArray();
                QCOMPARE(loaded.row(i).value()->toByteArray(), keepsBlanks ? value : value.trimmed());
                QCOMPARE(loaded.row(i).unit()->toByteArray(), table.row(i).unit()->toByteArray());
            }
        }
    }

    // The journal keeps a recorded row, and whoever listens is told the same row: the value as
    // the shortest decimal of its float, the unit by name and the local time with its offset.
    void aRecordedRowIsKeptWithItsValueUnitAndLocalTime()
    {
        // An offset of half an hour, so that neither UTC nor whole hours pass for it.
        const QByteArray zone = qgetenv("TZ");
        // Puts TZ back as it was, or unsets it if it was unset, when the test ends, even after a
        // failed check. tzset makes the C library read it again.
        const auto restoreZone = qScopeGuard([&zone] {
            zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
            tzset();
        });
        qputenv("TZ", "IST-5:30");
        tzset();
        QTemporaryDir folder;
        AnsweredMessages dialogs;
        ScreenlessPanels panels;
        // Given a folder, the session keeps a journal there.
        MeasurementSession session(panels.ports(dialogs), std::make_shared<SimulatedHidBackend>(), {}, folder.path());
        std::vector<JournalRow> told;
        connect(&session, &MeasurementSession::readingRecorded, this,
                [&told](const JournalRow& row) { told.push_back(row); });
        // before and after bound the time at which each row may have been taken.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        for (const char* frame : {"A1A2530100D", "A3A7710100D", "A1B0450100D"}) {
            // Each frame is closed and decoded in turn with no cable, as the reader would deliver
            // it.
            session.readings().frameClosed(frame);
            session.decodeFrameText();
        }
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        const std::vector<JournalRow> kept = session.journal()->rowsOf(1);
        QCOMPARE(kept.size(), size_t(3));
        QCOMPARE(told.size(), size_t(3));
        const struct {
            const char* valueText;
            double value;
            const char* unit;
        } expected[] = {{" 25.3", 25.3, "C"}, {" 77.1", 77.1, "F"}, {"-04.5", -4.5, "C"}};
        for (size_t i = 0; i < kept.size(); ++i) {
            QCOMPARE(kept[i].no, std::optional<int32_t>(int32_t(i) + 1));
            QCOMPARE(kept[i].valueText, QByteArray(expected[i].valueText));
            // Compared exactly. The value has to be 25.3 itself, not the float's widened
            // 25.299999237060547; the message prints 17 digits so any difference shows.
            QVERIFY2(kept[i].value == expected[i].value, qPrintable(QString::number(kept[i].value.value_or(0), 'g', 17)));
            QCOMPARE(kept[i].unit, QByteArray(expected[i].unit));
            QVERIFY(kept[i].takenAt.toMSecsSinceEpoch() >= before && kept[i].takenAt.toMSecsSinceEpoch() <= after);
            // 5 * 3600 + 1800 = 19800 seconds, the half-hour offset set in TZ.
            QCOMPARE(kept[i].takenAt.offsetFromUtc(), 5 * 3600 + 1800);
            QVERIFY(told[i] == kept[i]);
            // The offset is compared on its own as well as through ==.
            QCOMPARE(told[i].takenAt.offsetFromUtc(), kept[i].takenAt.offsetFromUtc());
        }
    }

    // A session with a journal, ended without a save, is offered back to the next one.
    void restoresWhatAnEarlierSessionLeftUnsaved_data()
    {
        QTest::addColumn<int>("answer");
        // Both answers to the restore question are tried.
        QTest::newRow("yes") << int(PlatformMessageBox::IDYES);
        QTest::newRow("no") << int(PlatformMessageBox::IDNO);
    }
    void restoresWhatAnEarlierSessionLeftUnsaved()
    {
        QFETCH(int, answer);
        QTemporaryDir folder;
        // Fast pacing; the one backend serves both sessions.
        auto bus = std::make_shared<SimulatedHidBackend>(
            SimulatedHidBackend::Options{SimulatedHidBackend::Pacing::Fast, 1.0});
        AnsweredMessages dialogs;
        ScreenlessPanels panels;
        QList<QByteArray> recorded;
        {
            // The earlier session lives only in this block, so leaving the block ends it without a
            // save.
            MeasurementSession earlier(panels.ports(dialogs), bus, {}, folder.path());
            // With nothing in the journal yet there is nothing to offer, so no box appears, as
            // checked after the block.
            earlier.offerRestore();
            for (const char* frame : {"A1A2530100D", "A1A2540100D", "A1A2550100D"}) {
                earlier.readings().frameClosed(frame);
                earlier.decodeFrameText();
            }
            for (int i = 0; i < earlier.table().rowCount(); ++i)
                recorded << rowText(earlier.table(), i);
        }
        QVERIFY(dialogs.shown.isEmpty());

        // From here on, every box is answered with this case's answer.
        dialogs.answerBox = [answer](const AnsweredMessages::Box&) { return answer; };
        MeasurementSession later(panels.ports(dialogs), bus, {}, folder.path());
        later.offerRestore();
        QCOMPARE(dialogs.boxes.size(), 1);
        // The question names the count of readings, 3 here.
        QVERIFY(dialogs.boxes[0].text.startsWith(QStringLiteral("The last recording (3 readings, from ")));
        QVERIFY(dialogs.boxes[0].text.endsWith(QStringLiteral(") was not saved. Restore it?")));
        QCOMPARE(dialogs.boxes[0].flags, unsigned(PlatformMessageBox::MB_YESNO | PlatformMessageBox::MB_ICONQUESTION));
        // After a no, the table stays empty and a second offerRestore in the same session asks
        // nothing.
        if (answer == PlatformMessageBox::IDNO) {
            QCOMPARE(later.table().rowCount(), 0);
            later.offerRestore();
            QCOMPARE(dialogs.boxes.size(), 1);
            return;
        }
        QCOMPARE(later.table().rowCount(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rowText(later.table(), i), recorded[i]);
        // Numbering goes on after the last restored row, into the same recording.
        later.readings().frameClosed("A1A2560100D");
        later.decodeFrameText();
        // The restored rows 1 to 3 are followed by row 4.
        QCOMPARE(*later.table().row(3).no(), 4);
        // Flushed so the database opened separately below sees every row.
        later.journal()->flush();
        const std::vector<JournalRecording> recordings = JournalDatabase(later.journal()->path()).recordings();
        QCOMPARE(recordings.size(), size_t(1));
        // One recording of four rows: the new reading joined the restored recording instead of
        // starting another.
        QCOMPARE(recordings[0].rows, int64_t(4));
    }

    // A journal that cannot keep readings is told once, in words, and recording goes on.
    void recordingGoesOnWhenTheJournalCannotKeepReadings()
    {
        QTemporaryDir top;
        // A plain file where a folder would be, so the journal folder beneath it cannot be made.
        QFile blocker(top.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        AnsweredMessages dialogs;
        ScreenlessPanels panels;
        MeasurementSession session(panels.ports(dialogs), std::make_shared<SimulatedHidBackend>(), {},
                                   blocker.fileName() + QStringLiteral("/journal"));
        session.offerRestore();
        for (const char* frame : {"A1A2530100D", "A1A2540100D", "A1A2550100D"}) {
            session.readings().frameClosed(frame);
            session.decodeFrameText();
        }
        // QTRY, since the warning can arrive later through the event loop.
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].text.startsWith(QStringLiteral("Readings are not being kept safe on disk: the folder ")));
        QCOMPARE(dialogs.messages[0].kind, MessageKind::Warning);
        // All three readings still reach the table.
        QCOMPARE(session.table().rowCount(), 3);
        // Waiting a while longer checks that no second dialog follows.
        QTest::qWait(100);
        QCOMPARE(dialogs.shown.size(), 1);
    }

    void startNewRecordingEmptiesTableAndChart()
    {
        auto bus = std::make_shared<SimulatedHidBackend>(
            SimulatedHidBackend::Options{SimulatedHidBackend::Pacing::Fast, 1.0});
        AnsweredMessages dialogs;
        ScreenlessPanels panels;
        MeasurementSession session(panels.ports(dialogs), bus, {});
        for (const char* frame : {"A1A2530100D", "A1A2540100D"}) {
            session.readings().frameClosed(frame);
            session.decodeFrameText();
        }
        QCOMPARE(session.table().rowCount(), 2);
        // Empties the table, takes the chart back to its single starting point and sets numbering
        // back to 1.
        session.startNewRecording();
        QCOMPARE(session.table().rowCount(), 0);
        QCOMPARE(session.chart().series(0).count(), 1);
        QCOMPARE(session.recorder().recordNo(), 1);
    }
};

QTEST_MAIN(SessionRecordingTest)
#include "SessionRecordingTest.moc"
