// The recording journal on a real SQLite database in a temporary folder.
#include "JournalRowAt.h"
#include "journal/JournalDatabase.h"
#include "journal/RecordingJournal.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <mutex>

#include <sqlite3.h>

namespace {

// The time is moved forward by `no` seconds. reading(1) is therefore 13:14:16.250 at the given
// offset, and the value text is a space followed by the value with one decimal.
JournalRow reading(int32_t no, double value, int offsetSeconds = 3600)
{
    const QDateTime at = QDateTime(QDate(2026, 12, 10), QTime(13, 14, 15, 250), Qt::OffsetFromUTC, offsetSeconds)
                             .addSecs(no);
    return journalRowAt(no, at, value, " " + QByteArray::number(value, 'f', 1));
}

// The second version's schema as it was written, with one unsaved recording of `rows`; `more`
// runs after it.
void writeSecondVersionJournal(const QString& path, const std::vector<JournalRow>& rows, const char* more = "")
{
    sqlite3* db = nullptr;
    // On failure QCOMPARE returns from this helper only, not from the calling test.
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // AUTOINCREMENT makes SQLite keep sqlite_sequence. The one recording has saved_rows 1, and
    // user_version 2 marks the file as of the second version.
    const char* const schema = R"sql(
        PRAGMA journal_mode = WAL;
        CREATE TABLE recordings(id INTEGER PRIMARY KEY AUTOINCREMENT, started INTEGER NOT NULL,
                                updated INTEGER NOT NULL, status TEXT NOT NULL DEFAULT 'recording',
                                saved_rows INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE readings(recording INTEGER NOT NULL REFERENCES recordings(id), seq INTEGER NOT NULL,
                              no INTEGER, time TEXT, value_text TEXT, unit_text TEXT, taken_at INTEGER NOT NULL,
                              utc_offset INTEGER NOT NULL, value REAL, unit TEXT, PRIMARY KEY(recording, seq))
                              WITHOUT ROWID;
        INSERT INTO recordings(started, updated, saved_rows) VALUES(0, 0, 1);
        PRAGMA user_version = 2;
    )sql";
    QCOMPARE(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    // The recording column is fixed at 1, the id of the single recording inserted above.
    sqlite3_prepare_v2(db, "INSERT INTO readings VALUES(1, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    int seq = 0;
    for (const JournalRow& row : rows) {
        // One prepared statement is reused: it is reset before each row's values are bound.
        sqlite3_reset(insert);
        sqlite3_bind_int(insert, 1, seq++);
        // Both no and value are dereferenced, so every row passed in must have them set. reading()
        // always sets them.
        sqlite3_bind_int(insert, 2, *row.no);
        // SQLITE_TRANSIENT makes SQLite copy the text before the QByteArray can change.
        sqlite3_bind_text(insert, 3, row.time.constData(), int(row.time.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, row.valueText.constData(), int(row.valueText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, row.unitText.constData(), int(row.unitText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 6, row.takenAt.toMSecsSinceEpoch());
        sqlite3_bind_int(insert, 7, row.takenAt.offsetFromUtc());
        sqlite3_bind_double(insert, 8, *row.value);
        sqlite3_bind_text(insert, 9, row.unit.constData(), int(row.unit.size()), SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
    }
    sqlite3_finalize(insert);
    // `more` runs last, on the full second-version file; an empty string runs nothing.
    QCOMPARE(sqlite3_exec(db, more, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Returns the first column of the first result row as text, or an empty string when there is no
// row.
QString one(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    QString text;
    if (sqlite3_step(statement) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return text;
}

}  // namespace

class RecordingJournalTest : public QObject {
    Q_OBJECT

private slots:
    void keepsEveryFieldAndToolsReadIsoTimes()
    {
        QTemporaryDir folder;
        // Three offsets (+1 h, −5 h, 0). The third row loses its number and value, so nulls must
        // round-trip as well.
        std::vector<JournalRow> written{reading(1, 25.3), reading(2, -4.5, -18000), reading(5, 100.0, 0)};
        written[1].unit = "F";
        written[1].unitText = "?";
        written[2].value.reset();
        written[2].no.reset();
        {
            // The journal is destroyed at the end of this scope. The test relies on the appended
            // rows being in the file when it is opened again below.
            RecordingJournal journal(folder.path());
            for (const JournalRow& row : written)
                journal.append(row);
        }
        JournalDatabase database(folder.filePath(RecordingJournal::kFileName));
        const std::vector<JournalRecording> recordings = database.recordings();
        QCOMPARE(recordings.size(), size_t(1));
        QCOMPARE(recordings[0].rows, int64_t(3));
        // The recording's first and last times come from its rows. The last row's offset, 0, must
        // survive into the summary.
        QCOMPARE(recordings[0].first, written[0].takenAt);
        QCOMPARE(recordings[0].last.offsetFromUtc(), 0);
        const std::vector<JournalRow> read = database.rows(recordings[0].id);
        QCOMPARE(read.size(), written.size());
        for (size_t i = 0; i < read.size(); ++i) {
            // == on rows is checked together with the offset, since equal instants pass == even
            // when the offsets differ.
            QVERIFY(read[i] == written[i]);
            QCOMPARE(read[i].takenAt.offsetFromUtc(), written[i].takenAt.offsetFromUtc());
        }

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(folder.filePath(RecordingJournal::kFileName)).constData(), &db),
                 SQLITE_OK);
        // The readings_iso view renders taken_at in the row's own offset. seq 0 is reading(1) at
        // +01:00, and seq 1 is reading(2) at −05:00, two seconds after 13:14:15.250.
        QCOMPARE(one(db, "SELECT taken_at FROM readings_iso WHERE seq = 0"), QStringLiteral("2026-12-10T13:14:16.250+01:00"));
        QCOMPARE(one(db, "SELECT taken_at FROM readings_iso WHERE seq = 1"), QStringLiteral("2026-12-10T13:14:17.250-05:00"));
        // The journal keeps SQLite's write-ahead log mode, and the file passes integrity_check.
        QCOMPARE(one(db, "PRAGMA journal_mode"), QStringLiteral("wal"));
        QCOMPARE(one(db, "PRAGMA integrity_check"), QStringLiteral("ok"));
        sqlite3_close(db);
    }

    // What an earlier run left is offered once, with what saving, emptying and declining change.
    void offersOnlyTheUnsavedRecordingOfAnEarlierRun()
    {
        QTemporaryDir folder;
        {
            RecordingJournal journal(folder.path());
            QVERIFY(!journal.unsavedRecording());
            journal.append(reading(1, 20.0));
            // Recording 1, with one row, is ended here. Recording 2 gets the rows that follow.
            journal.startNewRecording();  // the first recording is emptied
            journal.append(reading(1, 21.0));
            journal.append(reading(2, 22.0));
            // savePoint is the number of rows appended to the current recording, 2 here. Marking
            // it records those two as saved.
            journal.markSaved(journal.savePoint());
            journal.append(reading(3, 23.0));
            // flush puts row 3 into the database before another journal reads the file.
            journal.flush();
            // Still this program's own recording while it runs, so a second one leaves it be.
            RecordingJournal second(folder.path());
            QVERIFY(!second.unsavedRecording());
        }
        // Only after the first journal is gone is its recording offered: 3 rows, 2 of them saved,
        // and its last time is that of reading(3).
        RecordingJournal later(folder.path());
        std::optional<JournalRecording> unsaved = later.unsavedRecording();
        QVERIFY(unsaved);
        QCOMPARE(unsaved->rows, int64_t(3));
        QCOMPARE(unsaved->savedRows, int64_t(2));
        QCOMPARE(unsaved->last, reading(3, 0).takenAt);

        // Going on with it: later rows follow its last one, and a save of them all leaves
        // nothing to offer.
        later.adopt(*unsaved);
        later.append(reading(4, 24.0));
        QCOMPARE(later.savePoint(), int64_t(4));
        later.flush();
        QCOMPARE(later.rowsOf(unsaved->id).size(), size_t(4));
        // Saving all four rows leaves nothing unsaved, so a third journal is offered nothing.
        later.markSaved(later.savePoint());
        later.flush();
        RecordingJournal third(folder.path());
        QVERIFY(!third.unsavedRecording());
    }

    // A journal of the first version, whose recordings' ids could come back, is taken over with
    // its recordings; from then on no id is handed out twice.
    void aFirstVersionJournalIsTakenOverWithItsRecordings()
    {
        QTemporaryDir folder;
        {
            RecordingJournal journal(folder.path());
            journal.append(reading(1, 20.0));
            journal.startNewRecording();
            journal.append(reading(1, 21.0));
            journal.append(reading(2, 22.0));
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(folder.filePath(RecordingJournal::kFileName)).constData(), &db), SQLITE_OK);
        // Rebuilds recordings without AUTOINCREMENT and empties sqlite_sequence, as a version-1
        // file looked. There SQLite could hand the highest id out again once that row was deleted.
        QCOMPARE(sqlite3_exec(db, R"sql(
            ALTER TABLE recordings RENAME TO current;
            CREATE TABLE recordings(id INTEGER PRIMARY KEY, started INTEGER NOT NULL, updated INTEGER NOT NULL,
                                    status TEXT NOT NULL DEFAULT 'recording', saved_rows INTEGER NOT NULL DEFAULT 0);
            INSERT INTO recordings SELECT id, started, updated, status, saved_rows FROM current;
            DROP TABLE current;
            DELETE FROM sqlite_sequence;
            PRAGMA user_version = 1;)sql", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        RecordingJournal journal(folder.path());
        const std::optional<JournalRecording> unsaved = journal.unsavedRecording();
        QVERIFY(unsaved);
        // Recording 1 was ended by startNewRecording and is not offered, so id 2 is.
        QCOMPARE(unsaved->id, int64_t(2));
        QCOMPARE(unsaved->rows, int64_t(2));
        journal.adopt(*unsaved);
        journal.append(reading(3, 23.0));
        journal.flush();
        QCOMPARE(journal.rowsOf(2).size(), size_t(3));
        // The last recording removed by hand: its id is still not handed out again.
        {
            sqlite3* handle = nullptr;
            sqlite3_open(QFile::encodeName(journal.path()).constData(), &handle);
            // Opening the file has converted it to version 4.
            QCOMPARE(one(handle, "PRAGMA user_version"), QStringLiteral("4"));
            // Removes the highest recording by hand. If ids were reused, the next recording would
            // get 2 again.
            sqlite3_exec(handle, "DELETE FROM readings WHERE recording = 2; DELETE FROM recordings WHERE id = 2;",
                         nullptr, nullptr, nullptr);
            sqlite3_close(handle);
        }
        journal.append(reading(4, 24.0));
        journal.flush();
        JournalDatabase database(journal.path(), JournalDatabase::Access::ReadOnly);
        // The row appended after the deletion lands in recording 3, so the deleted id 2 was not
        // handed out again.
        QCOMPARE(database.recordings().back().id, int64_t(3));
    }

    // A second version's journal is brought up to this one when first opened: its recordings keep
    // their rows and become the window's, of no chosen instrument, as every one of them was, so
    // the window still offers the unsaved one.
    void aSecondVersionJournalIsTakenOverAsTheWindows()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(RecordingJournal::kFileName);
        const std::vector<JournalRow> written{reading(1, 20.0), reading(2, -4.5, -18000), reading(3, 21.5)};
        // One recording with three rows, one of them saved, in the second version's layout.
        writeSecondVersionJournal(path, written);

        RecordingJournal journal(folder.path());
        const std::optional<JournalRecording> offered = journal.unsavedRecording();
        QVERIFY(offered);
        QCOMPARE(offered->id, int64_t(1));
        QCOMPARE(offered->rows, int64_t(3));
        QCOMPARE(offered->savedRows, int64_t(1));
        // Converted recordings get an empty device and the Window origin, which a window with no
        // chosen instrument is offered.
        QCOMPARE(offered->device, QString());
        QVERIFY(offered->origin == JournalOrigin::Window);
        const std::vector<JournalRow> read = journal.rowsOf(1);
        QVERIFY(read == written);
        QCOMPARE(read[1].takenAt.offsetFromUtc(), -18000);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        QCOMPARE(one(db, "PRAGMA user_version"), QStringLiteral("4"));
        // The stored columns read back as an empty device and the origin text 'window'.
        QCOMPARE(one(db, "SELECT '[' || device || '] ' || origin FROM recordings"), QStringLiteral("[] window"));
        sqlite3_close(db);
    }

    // Whoever follows the commits hears of every recording a commit wrote to, so the last rows of
    // a recording ended in the same batch as the next one began are not missed.
    void theCommitListenerHearsOfEveryRecordingWritten()
    {
        QTemporaryDir folder;
        RecordingJournal journal(folder.path());
        // The lock guards `heard` in case the listener runs on a thread other than the test's.
        std::mutex heardLock;
        std::map<int64_t, int64_t> heard;
        journal.setCommitListener([&](int64_t recording, int64_t rows) {
            std::lock_guard lock(heardLock);
            // Keeps the latest count per recording, so the map ends with each recording's rows as
            // of its last commit.
            heard[recording] = rows;
        });
        journal.append(reading(1, 20.0));
        journal.append(reading(2, 20.5));
        journal.startNewRecording();
        journal.append(reading(1, 21.0));
        // Both recordings' rows are committed by this flush: 2 rows for recording 1 and 1 for
        // recording 2. Both must be reported.
        journal.flush();
        // The listener is cleared before the lock and the map it captures go out of scope.
        journal.setCommitListener({});
        QCOMPARE(heard, (std::map<int64_t, int64_t>{{1, 2}, {2, 1}}));
    }

    // A third version's journal keeps its recordings' instruments and origins, and they stay
    // unpublished: nobody asked for them to reach a broker when they were made.
    void aThirdVersionJournalIsTakenOverUnpublished()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(RecordingJournal::kFileName);
        // Version 3 adds the device and origin columns; the existing recording is given a
        // recorder's source.
        writeSecondVersionJournal(path, {reading(1, 20.0), reading(2, 21.0)}, R"sql(
            ALTER TABLE recordings ADD COLUMN device TEXT NOT NULL DEFAULT '';
            ALTER TABLE recordings ADD COLUMN origin TEXT NOT NULL DEFAULT 'window';
            UPDATE recordings SET device = 'usb:1-2', origin = 'recorder';
            PRAGMA user_version = 3;)sql");
        JournalDatabase database(path);
        const std::vector<JournalRecording> kept = database.recordings();
        QCOMPARE(kept.size(), size_t(1));
        QCOMPARE(kept[0].rows, int64_t(2));
        QCOMPARE(kept[0].device, QStringLiteral("usb:1-2"));
        QVERIFY(kept[0].origin == JournalOrigin::Recorder);
        QVERIFY(!kept[0].published);
        // Counting rows as published on a recording that is not published leaves published false.
        database.setPublished(1, 2);  // only a published recording counts what the broker took
        QVERIFY(!database.recordings()[0].published);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        QCOMPARE(one(db, "PRAGMA user_version"), QStringLiteral("4"));
        sqlite3_close(db);
    }

    // A conversion that fails half-way leaves the journal as it was, still of the second version.
    void aConversionThatFailsChangesNothing()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(RecordingJournal::kFileName);
        // A column of the new name already there: the second of the conversion's steps fails.
        writeSecondVersionJournal(path, {reading(1, 20.0)}, "ALTER TABLE recordings ADD COLUMN origin TEXT");
        // The failure surfaces as a JournalError from the constructor.
        QVERIFY_THROWS_EXCEPTION(JournalError, JournalDatabase{path});
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // The version, the columns and the single row are all unchanged.
        QCOMPARE(one(db, "PRAGMA user_version"), QStringLiteral("2"));
        QCOMPARE(one(db, "SELECT count(*) FROM pragma_table_info('recordings') WHERE name = 'device'"),
                 QStringLiteral("0"));
        QCOMPARE(one(db, "SELECT count(*) FROM readings"), QStringLiteral("1"));
        sqlite3_close(db);
    }

    // Each recording is listed with the source it was made from; a window is offered only what a
    // window of its own instrument left unsaved, and never a recorder's recording.
    void offersOnlyAWindowsRecordingOfItsOwnInstrument_data()
    {
        QTest::addColumn<QString>("madeWith");
        QTest::addColumn<bool>("byRecorder");
        QTest::addColumn<QString>("openedWith");
        QTest::addColumn<bool>("offered");
        // A recording is offered only when it was made by a window and its device equals the
        // window's, with two empty devices counting as equal.
        QTest::newRow("window, none chosen") << "" << false << "" << true;
        QTest::newRow("window, the same") << "usb:1-1.2" << false << "usb:1-1.2" << true;
        QTest::newRow("window, another") << "usb:1-1.2" << false << "usb:1-1.3" << false;
        QTest::newRow("window, then none chosen") << "serial-number:ABC123" << false << "" << false;
        QTest::newRow("window, none chosen then one") << "" << false << "/dev/ttyUSB0" << false;
        QTest::newRow("recorder, the same") << "serial-number:ABC123" << true << "serial-number:ABC123" << false;
        QTest::newRow("recorder, none chosen") << "" << true << "" << false;
    }
    void offersOnlyAWindowsRecordingOfItsOwnInstrument()
    {
        QFETCH(QString, madeWith);
        QFETCH(bool, byRecorder);
        QFETCH(QString, openedWith);
        QFETCH(bool, offered);
        QTemporaryDir folder;
        const JournalSource made{madeWith, byRecorder ? JournalOrigin::Recorder : JournalOrigin::Window};
        {
            // Destroying this journal leaves one unsaved recording of the given source.
            RecordingJournal journal(folder.path(), made);
            journal.append(reading(1, 20.0));
        }
        const std::vector<JournalRecording> listed =
            JournalDatabase(folder.filePath(RecordingJournal::kFileName), JournalDatabase::Access::ReadOnly).recordings();
        QCOMPARE(listed.size(), size_t(1));
        QCOMPARE(listed[0].device, madeWith);
        QVERIFY(listed[0].origin == made.origin);

        // A window opened on `openedWith`, which may differ from the device used to record.
        RecordingJournal window(folder.path(), {openedWith, JournalOrigin::Window});
        QCOMPARE(window.unsavedRecording().has_value(), offered);
    }

    // What a recorder, or a window of another instrument, recorded since does not hide the
    // window's own unsaved recording.
    void othersLaterRecordingsDoNotHideTheWindowsOwn()
    {
        QTemporaryDir folder;
        const JournalSource own{QStringLiteral("usb:1-1.2"), JournalOrigin::Window};
        // Three journals in turn on the same folder, giving recordings 1, 2 and 3. Only the first
        // belongs to the window `own`; the second shares its device but is a recorder's.
        for (const JournalSource& source : {own, JournalSource{own.device, JournalOrigin::Recorder},
                                            JournalSource{QStringLiteral("usb:1-1.3"), JournalOrigin::Window}}) {
            RecordingJournal journal(folder.path(), source);
            journal.append(reading(1, 20.0));
        }
        RecordingJournal window(folder.path(), own);
        const std::optional<JournalRecording> offered = window.unsavedRecording();
        QVERIFY(offered);
        // Recording 1 is still offered although recordings 2 and 3 are later.
        QCOMPARE(offered->id, int64_t(1));
    }

    void aDeclinedRecordingStaysButIsNotOfferedAgain()
    {
        QTemporaryDir folder;
        {
            RecordingJournal journal(folder.path());
            journal.append(reading(1, 20.0));
        }
        {
            RecordingJournal journal(folder.path());
            const std::optional<JournalRecording> unsaved = journal.unsavedRecording();
            QVERIFY(unsaved);
            // decline sets status 'declined' but keeps the recording and its row.
            journal.decline(unsaved->id);
        }
        RecordingJournal journal(folder.path());
        QVERIFY(!journal.unsavedRecording());
        JournalDatabase database(folder.filePath(RecordingJournal::kFileName));
        QCOMPARE(database.recordings().at(0).status, QStringLiteral("declined"));
        QCOMPARE(database.recordings().at(0).rows, int64_t(1));
    }

    // Each fault is told once, in words, and the journal then keeps nothing more.
    void faultsAreToldOnce_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("words");
        // Each fault with a word the message must contain.
        QTest::newRow("folder not writable") << "unwritable" << "cannot be written";
        QTest::newRow("newer version") << "newer" << "newer version";
        QTest::newRow("locked past the timeout") << "locked" << "locked";
    }
    void faultsAreToldOnce()
    {
        QFETCH(QString, fault);
        QFETCH(QString, words);
        QTemporaryDir top;
        QString folder = top.path();
        sqlite3* holder = nullptr;
        const QByteArray path = QFile::encodeName(top.filePath(RecordingJournal::kFileName));
        if (fault == QLatin1String("unwritable")) {
            // A folder that cannot be made: its parent is a file.
            QFile file(top.filePath(QStringLiteral("file")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            folder = file.fileName() + QStringLiteral("/journal");
        } else {
            { RecordingJournal create(folder); }
            QCOMPARE(sqlite3_open(path.constData(), &holder), SQLITE_OK);
            if (fault == QLatin1String("newer"))
                QCOMPARE(sqlite3_exec(holder, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
            else
                QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        RecordingJournal journal(folder);
        // The spy is attached only after construction. QTRY_COMPARE then lets the event loop run
        // until the one report arrives.
        QSignalSpy told(&journal, &RecordingJournal::failed);
        journal.append(reading(1, 20.0));
        journal.append(reading(2, 21.0));
        journal.flush();
        QTRY_COMPARE(told.size(), 1);
        QVERIFY2(told[0][0].toString().contains(words), qPrintable(told[0][0].toString()));
        QVERIFY(told[0][0].toString().startsWith(QStringLiteral("Readings are not being kept safe")));
        // After a fault the journal stops keeping rows.
        QVERIFY(!journal.keeping());
        journal.append(reading(3, 22.0));
        journal.flush();
        // Gives any second, queued report time to arrive, so the count of 1 means one report and
        // not a late one.
        QTest::qWait(50);
        QCOMPARE(told.size(), 1);
        // `holder` is still null in the unwritable case, and sqlite3_close accepts null.
        sqlite3_close(holder);
    }

    // An error names what the journal was doing: a listing that only reads must not say it was
    // writing, and a start-up that finds the file damaged says it was opening it.
    void errorsSayWhatTheJournalWasDoing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("words");
        // 8192 bytes of 'x' are not an SQLite database.
        const QByteArray damaged(8192, 'x');
        QTest::newRow("damaged, opened to record") << damaged << "open to record" << "opening the journal: ";
        QTest::newRow("damaged, listed") << damaged << "list" << "reading the journal";
        // A file without tables reads as a journal without recordings, and cannot take one.
        QTest::newRow("no tables, written") << QByteArray() << "write" << "writing the journal: ";
    }
    void errorsSayWhatTheJournalWasDoing()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, action);
        QFETCH(QString, words);
        QTemporaryDir folder;
        const QString path = folder.filePath(RecordingJournal::kFileName);
        QFile journal(path);
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(file);
        journal.close();
        QString error;
        // If nothing throws, `error` stays empty and the startsWith check fails.
        try {
            if (action == QLatin1String("open to record")) {
                // Constructing for recording is enough to meet the damage.
                JournalDatabase opened(path);
            } else if (action == QLatin1String("list")) {
                JournalDatabase(path, JournalDatabase::Access::ReadOnly).recordings();
            } else {
                JournalDatabase(path, JournalDatabase::Access::ReadOnly).createRecording(QDateTime::currentDateTime(), {});
            }
        } catch (const JournalError& e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY2(error.startsWith(words), qPrintable(error));
    }

    void aDamagedDatabaseIsKeptAsideAndANewOneStarted()
    {
        QTemporaryDir folder;
        QFile damaged(folder.filePath(RecordingJournal::kFileName));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, 'x'));
        damaged.close();

        RecordingJournal journal(folder.path());
        QSignalSpy told(&journal, &RecordingJournal::failed);
        // The journal still keeps rows, in a new file, and reports the damage once.
        journal.append(reading(1, 20.0));
        journal.flush();
        QVERIFY(journal.keeping());
        QTRY_COMPARE(told.size(), 1);
        QVERIFY(told[0][0].toString().contains(QStringLiteral("was damaged")));
        // The damaged file is moved aside under a "damaged-" name with its bytes unchanged.
        const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("journal.sqlite.damaged-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(folder.filePath(aside[0]));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray(8192, 'x'));
        JournalDatabase fresh(journal.path());
        // The new file holds the recording of the one row appended.
        QCOMPARE(fresh.recordings().size(), size_t(1));
    }

    void finishedRecordingsGoAfterThirtyDaysUnsavedOnesNever()
    {
        QTemporaryDir folder;
        {
            RecordingJournal journal(folder.path());
            journal.append(reading(1, 20.0));  // 1: emptied
            journal.startNewRecording();
            journal.append(reading(1, 21.0));  // 2: saved whole
            journal.markSaved(journal.savePoint());
            journal.startNewRecording();
            journal.append(reading(1, 22.0));  // 3: left unsaved
        }
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(folder.filePath(RecordingJournal::kFileName)).constData(), &db);
        // Recording 2 is set back to 'recording' with all its rows saved. Every recording's last
        // update is moved 31 days back (86 400 000 ms a day). Recordings 1 and 2 should go and
        // unsaved recording 3 should stay.
        sqlite3_exec(db, "UPDATE recordings SET status = 'recording' WHERE id = 2;"
                         "UPDATE recordings SET updated = updated - 31 * 86400000", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // Housekeeping waits for the window to be up, then goes a step at a time.
        RecordingJournal reopened(folder.path());
        // Each call opens the file anew, so every retry sees the current state.
        const auto left = [&reopened] { return JournalDatabase(reopened.path(), JournalDatabase::Access::ReadOnly).recordings(); };
        // Waits up to 10 s, since housekeeping starts later and proceeds a step at a time.
        QTRY_COMPARE_WITH_TIMEOUT(left().size(), size_t(1), 10000);
        QCOMPARE(left()[0].id, int64_t(3));
    }
};

QTEST_GUILESS_MAIN(RecordingJournalTest)
#include "RecordingJournalTest.moc"
