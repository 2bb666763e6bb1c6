// --recordings and --export-recording against real journals in a temporary folder.
#include "app/RecordingCommands.h"
#include "JournalRowAt.h"
#include "PrivateMounts.h"
#include "base/PosixFileSystem.h"
#include "record/MeasurementTable.h"
#include "journal/JournalDatabase.h"
#include "journal/RecordingCsv.h"
#include "journal/RecordingJournal.h"
#include "tablefile/TableImport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace {

// What a command printed to one of its streams.
class Captured {
public:
    // open_memstream gets the addresses of m_buffer and m_size, which are declared before
    // m_stream, so their default initialisers have already run when it is called here.
    Captured() : m_stream(open_memstream(&m_buffer, &m_size)) {}
    // The stream is closed before the buffer is freed, because closing a memory stream updates
    // m_buffer and m_size to the final buffer; that final buffer is then the one released.
    ~Captured()
    {
        std::fclose(m_stream);
        std::free(m_buffer);
    }
    // Copies are refused: two objects would otherwise close the same stream and free the same
    // buffer twice.
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;

    std::FILE* stream() const { return m_stream; }
    // The flush comes first because a memory stream updates m_buffer and m_size only on flush or
    // close; without it the text could lag behind what the command wrote.
    std::string text()
    {
        std::fflush(m_stream);
        return std::string(m_buffer, m_size);
    }

private:
    char* m_buffer = nullptr;
    size_t m_size = 0;
    std::FILE* m_stream;
};

// Row `no` of a recording, taken `no` seconds after 2026-12-10 13:14:15.250 at the given offset in
// seconds. For example, reading(1, 20.0) is at 13:14:16.250+01:00, and reading(7, -4.25, -18000)
// is at 13:14:22.250-05:00. The value's text has one decimal, such as "20.0".
JournalRow reading(int32_t no, double value, int offsetSeconds = 3600)
{
    const QDateTime at = QDateTime(QDate(2026, 12, 10), QTime(13, 14, 15, 250), Qt::OffsetFromUTC, offsetSeconds)
                             .addSecs(no);
    return journalRowAt(no, at, value, QByteArray::number(value, 'f', 1));
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    // A fatal assertion here returns from this helper only; the calling test goes on, and the
    // failure is still recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The real file system on a disk that is full: every write fails as the system fails it.
class FullDisk : public PosixFileSystem {
public:
    // Only writes are replaced; every other file operation is inherited from PosixFileSystem, so
    // files are still opened and created as usual before the write fails.
    std::error_code write(QFile&, QByteArrayView) const override
    {
        return std::make_error_code(std::errc::no_space_on_device);
    }
};

using Command = std::function<int(RecordingCommands&)>;

// What the command returned and printed, as one text.
std::string outcomeOf(const QString& folder, const Command& command)
{
    // Fresh streams for each call, so one command's output never mixes with another's.
    Captured out;
    Captured errors;
    RecordingCommands commands(QStringLiteral("tq612"), folder, out.stream(), errors.stream());
    const int code = command(commands);
    // For example, a failed export reads "exit 1\nerrors: tq612: ...", and a clean listing reads
    // "exit 0\n" followed by the table. The "errors: " part is added only when something was
    // written to the error stream.
    std::string text = "exit " + std::to_string(code) + "\n" + out.text();
    return errors.text().empty() ? text : text + "errors: " + errors.text();
}

// Every entry of the folder, hidden ones too, with its mode, size and a digest of its contents.
std::map<std::string, std::string> entriesOf(const QString& folder)
{
    std::map<std::string, std::string> entries;
    // Hidden and system entries are included so that temporary files, locks, the write-ahead log
    // and pipes beside the journal are all seen.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(all)) {
        struct stat status {};
        ::lstat(QFile::encodeName(entry.filePath()).constData(), &status);
        // Entries that cannot be read hash as empty contents, so only their mode and size tell
        // them apart.
        const QByteArray digest =
            QCryptographicHash::hash(contentsOf(entry.filePath()), QCryptographicHash::Sha256).toHex();
        // The map is keyed and ordered by name, so two listings compare equal whatever order the
        // directory returns them in.
        entries[entry.fileName().toStdString()] =
            QStringLiteral("mode %1, %2 bytes, ").arg(status.st_mode, 0, 8).arg(status.st_size).toStdString()
            + digest.toStdString();
    }
    return entries;
}

// Two rows at 13:14:16.250 and 13:14:17.250 +01:00 with values 20.0 and 20.5. They are written
// both through RecordingJournal and straight into a first-version journal, so every journal case
// expects the same listing and CSV.
const JournalRow kFirstRows[] = {reading(1, 20.0), reading(2, 20.5)};

// The first version's journal: a rollback journal, not a write-ahead log, and recordings whose ids
// could be used again; kFirstRows make its recording 1.
void writeFirstVersionJournal(const QString& path)
{
    sqlite3* db = nullptr;
    // The fatal assertions return from this helper only; callers then see whatever journal was
    // left.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const char* const schema = R"sql(
        PRAGMA user_version = 1;
        CREATE TABLE recordings(id INTEGER PRIMARY KEY, started INTEGER NOT NULL, updated INTEGER NOT NULL,
                                status TEXT NOT NULL DEFAULT 'recording', saved_rows INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE readings(recording INTEGER NOT NULL REFERENCES recordings(id), seq INTEGER NOT NULL,
                              no INTEGER, time TEXT, value_text TEXT, unit_text TEXT, taken_at INTEGER NOT NULL,
                              utc_offset INTEGER NOT NULL, value REAL, unit TEXT, PRIMARY KEY(recording, seq))
                              WITHOUT ROWID;
        INSERT INTO recordings(id, started, updated) VALUES(1, 0, 0);
    )sql";
    ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_stmt* insert = nullptr;
    // The recording column is fixed at 1 to match the one row inserted into recordings; the nine
    // placeholders follow the table's remaining columns in order.
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO readings VALUES(1, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr),
              SQLITE_OK);
    int seq = 0;
    for (const JournalRow& row : kFirstRows) {
        // The statement is reset before each set of bindings so that it can be stepped again.
        // Resetting before the first step does nothing.
        sqlite3_reset(insert);
        sqlite3_bind_int(insert, 1, seq++);
        // Both rows of kFirstRows carry a number and a value, so dereferencing the optionals here
        // is valid.
        sqlite3_bind_int(insert, 2, *row.no);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the row's arrays belong to the loop
        // variable.
        sqlite3_bind_text(insert, 3, row.time.constData(), int(row.time.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, row.valueText.constData(), int(row.valueText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, row.unitText.constData(), int(row.unitText.size()), SQLITE_TRANSIENT);
        // The time is stored as milliseconds since the epoch, with the offset kept apart in
        // seconds (3600 for these rows), so the original local time can be rebuilt.
        sqlite3_bind_int64(insert, 6, row.takenAt.toMSecsSinceEpoch());
        sqlite3_bind_int(insert, 7, row.takenAt.offsetFromUtc());
        sqlite3_bind_double(insert, 8, *row.value);
        sqlite3_bind_text(insert, 9, row.unit.constData(), int(row.unit.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// The listing, and recording 1 exported as CSV to `csv`: what both printed and the file written.
std::string listedAndExported(const QString& folder, const QString& csv)
{
    std::string text = outcomeOf(folder, [](RecordingCommands& c) { return c.list(); });
    text += outcomeOf(folder, [&](RecordingCommands& c) { return c.exportRecording(1, csv); });
    // The file's text follows both outcomes, so a single comparison covers the listing, the export
    // message and the CSV.
    text += contentsOf(csv).toStdString();
    // The CSV is removed so a second call with the same path starts without it and cannot pass on
    // an earlier export's file.
    QFile::remove(csv);
    return text;
}

class RecordingCommandsTest : public ::testing::Test {
protected:
    // Four recordings: 1 emptied unsaved, 2 saved then emptied, 3 declined by a later run, all
    // three by a window without a chosen instrument, and 4, by the recorder bound to an
    // instrument, in another offset from UTC, saved after its first row and left as it was.
    void SetUp() override
    {
        // Each journal below is opened in its own block, so it is closed before the next run opens
        // the folder, as separate program runs would.
        ASSERT_TRUE(m_folder.isValid());
        {
            RecordingJournal journal(folder());
            journal.append(reading(1, 20.0));
            journal.append(reading(2, 20.5));
            journal.startNewRecording();
            // Recording 2 gets rows 1 to 3 with values 22, 23 and 24, at 13:14:16.250 to
            // 13:14:18.250 +01:00, and is saved at its last row.
            for (int no = 1; no <= 3; ++no)
                journal.append(reading(no, 21.0 + no));
            journal.markSaved(journal.savePoint());
            journal.startNewRecording();
            journal.append(reading(1, 30.0));
        }
        {
            RecordingJournal later(folder());
            // The later run is offered only the newest unsaved recording, 3; declining it is what
            // makes the listing show "not saved, declined".
            const std::optional<JournalRecording> offered = later.unsavedRecording();
            ASSERT_TRUE(offered && offered->id == 3);
            later.decline(3);
        }
        RecordingJournal recorder(folder(), {QStringLiteral("serial-number:ABC123"), JournalOrigin::Recorder, true});
        // Offset -18000 seconds is -05:00. The value is cleared and the unit set to "F", so the
        // CSV shows an empty value with °F.
        JournalRow noValue = reading(8, 0, -18000);
        noValue.value.reset();
        noValue.unit = "F";
        recorder.append(reading(7, -4.25, -18000));
        // Saving after the first row only is what makes the listing show "1 of 2 saved"; the
        // second row is appended afterwards.
        recorder.markSaved(recorder.savePoint());
        recorder.append(noValue);
        // Recording 4 is published with 1, which appears in the Published column. The other
        // recordings show "-".
        recorder.markPublished(4, 1);
    }

    QString folder() const { return m_folder.path(); }
    QString path(const char* name) const { return m_folder.filePath(QString::fromUtf8(name)); }

    // Uses the fixture's streams, so the output of several runs in one test accumulates in m_out
    // and m_errors.
    int run(const std::function<int(RecordingCommands&)>& command)
    {
        RecordingCommands commands(QStringLiteral("tq612"), folder(), m_out.stream(), m_errors.stream());
        return command(commands);
    }

    QTemporaryDir m_folder;
    Captured m_out;
    Captured m_errors;
};

TEST_F(RecordingCommandsTest, ListsEveryRecordingWithItsTimesRowsAndWhetherSaved)
{
    // The columns are padded to their widest entry. Recording 4's times are at -05:00 because each
    // row keeps its own offset, and no time is converted to local time.
    EXPECT_EQ(run([](RecordingCommands& c) { return c.list(); }), 0);
    EXPECT_EQ(m_out.text(),
              "ID  Origin    Device                First                          Last                           Rows  Published  Saved\n"
              " 1  window    -                     2026-12-10T13:14:16.250+01:00  2026-12-10T13:14:17.250+01:00     2          -  not saved, emptied\n"
              " 2  window    -                     2026-12-10T13:14:16.250+01:00  2026-12-10T13:14:18.250+01:00     3          -  saved, emptied\n"
              " 3  window    -                     2026-12-10T13:14:16.250+01:00  2026-12-10T13:14:16.250+01:00     1          -  not saved, declined\n"
              " 4  recorder  serial-number:ABC123  2026-12-10T13:14:22.250-05:00  2026-12-10T13:14:23.250-05:00     2          1  1 of 2 saved\n");
    EXPECT_EQ(m_errors.text(), "");
}

TEST_F(RecordingCommandsTest, CsvHoldsTheJournalsRowsWhateverTheCaseOfItsName)
{
    // The upper-case extension still selects CSV. Lines end in CR LF, and row 8's missing value
    // leaves an empty field between the commas.
    EXPECT_EQ(run([&](RecordingCommands& c) { return c.exportRecording(4, path("four.CSV")); }), 0);
    const QByteArray csv = contentsOf(path("four.CSV"));
    EXPECT_EQ(csv.toStdString(), "No,Date and time,Value,Unit\r\n"
                   "7,2026-12-10T13:14:22.250-05:00,-4.25,\u00B0C\r\n"
                   "8,2026-12-10T13:14:23.250-05:00,,\u00B0F\r\n");
    EXPECT_EQ(m_out.text(), "Saved recording 4 (2 rows) to " + path("four.CSV").toStdString() + ".\n");
    EXPECT_EQ(m_errors.text(), "");
}

// The window's formats: what the file loads back as is the recording's table, row for row.
TEST_F(RecordingCommandsTest, TableFormatsLoadBackAsTheRecordingsTable)
{
    // The rows are read straight from the journal as the reference, independently of the export
    // being tested.
    JournalDatabase journal(path(RecordingJournal::kFileName));
    const std::vector<JournalRow> rows = journal.rows(2);
    // XML, text and a name with no extension. tableFileFormat picks the format from the name both
    // here and, as the messages show, for the export.
    for (const char* name : {"two.xml", "two.txt", "two"}) {
        SCOPED_TRACE(name);
        Captured out;
        Captured errors;
        RecordingCommands commands(QStringLiteral("tq612"), folder(), out.stream(), errors.stream());
        ASSERT_EQ(commands.exportRecording(2, path(name)), 0) << errors.text();
        // The command's own line, as for CSV, not the window's message.
        EXPECT_EQ(out.text(), "Saved recording 2 (3 rows) to " + path(name).toStdString() + ".\n");
        EXPECT_EQ(errors.text(), "");

        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        MeasurementTable table;
        ASSERT_EQ(importTable(file, tableFileFormat(path(name)), table), ImportOutcome::Loaded);
        ASSERT_EQ(table.rowCount(), int(rows.size()));
        for (int i = 0; i < table.rowCount(); ++i) {
            const MeasurementRow row = table.row(i);
            EXPECT_EQ(row.no(), rows[size_t(i)].no);
            // A missing field reads as "(none)", which never equals a journal text, so a dropped
            // field fails the comparison instead of matching an empty one.
            EXPECT_EQ(row.time().value_or("(none)").toByteArray().toStdString(), rows[size_t(i)].time.toStdString());
            EXPECT_EQ(row.value().value_or("(none)").toByteArray().toStdString(),
                      rows[size_t(i)].valueText.toStdString());
            EXPECT_EQ(row.unit().value_or("(none)").toByteArray().toStdString(), rows[size_t(i)].unitText.toStdString());
        }
    }
}

// A failure says why on the error stream, exits non-zero and leaves the file as it was.
TEST_F(RecordingCommandsTest, FailuresSaySoAndWriteNothing)
{
    // A plain file named notafolder makes any path under it impossible to create, whatever the
    // permissions are.
    writeFile(path("notafolder"), "a file");
    const FullDisk fullDisk;
    const struct {
        const char* what;
        int64_t id;
        const char* file;
        const char* says;
        // Cases that do not name a file system use the real one; only the full-disk cases swap in
        // FullDisk.
        const FileSystem* files = &systemFileSystem();
    } cases[] = {
        {"unknown id, csv", 99, "old.csv", "tq612: the journal holds no recording 99; --recordings lists"},
        {"unknown id, xml", 5, "old.xml", "the journal holds no recording 5"},
        {"csv not creatable", 4, "notafolder/four.csv", "tq612: cannot create"},
        {"data packet not creatable", 4, "notafolder/four.xml", "tq612: Cannot create file"},
        {"text report not creatable", 4, "notafolder/four.txt", "tq612: Could not save table to specified file"},
        {"csv on a full disk", 4, "full.csv", "full.csv: No space left on device", &fullDisk},
        {"data packet on a full disk", 4, "full.xml", "full.xml\". No space left on device", &fullDisk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = path(c.file);
        // Existing targets are given old contents so each case can show a failed export leaves
        // them untouched; targets under notafolder must instead not exist afterwards.
        if (!target.contains(QStringLiteral("notafolder")))
            writeFile(target, "old contents");
        Captured out;
        Captured errors;
        RecordingCommands commands(QStringLiteral("tq612"), folder(), out.stream(), errors.stream(), *c.files);
        EXPECT_EQ(commands.exportRecording(c.id, target), RecordingCommands::kFailed);
        EXPECT_NE(errors.text().find(c.says), std::string::npos) << errors.text();
        EXPECT_EQ(out.text(), "");
        if (target.contains(QStringLiteral("notafolder")))
            EXPECT_FALSE(QFile::exists(target));
        else
            EXPECT_EQ(contentsOf(target), "old contents");
    }

    // A CSV is saved as a table is: a pipe in its place is refused and stays a pipe.
    const QString pipe = path("pipe.csv");
    // A named pipe in the target's place: the export must refuse it, not write into it or replace
    // it with a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Captured out;
    Captured errors;
    RecordingCommands commands(QStringLiteral("tq612"), folder(), out.stream(), errors.stream());
    EXPECT_EQ(commands.exportRecording(4, pipe), RecordingCommands::kFailed);
    EXPECT_NE(errors.text().find("tq612: cannot create"), std::string::npos) << errors.text();
    EXPECT_NE(errors.text().find("pipe"), std::string::npos) << errors.text();
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    // Nothing but the journal's own files and what the cases wrote is left beside it: no
    // temporary files.
    QStringList left = QDir(folder()).entryList(QDir::Files);
    // The journal, its side files and the recording locks belong to the journal, not to the
    // exports, and are dropped before comparing.
    left.removeIf([](const QString& name) {
        return name.startsWith(QLatin1String("journal.sqlite"))
               || (name.startsWith(QLatin1String("recording-")) && name.endsWith(QLatin1String(".lock")));
    });
    left.sort();
    // Exactly the five files the cases created: the target files left with their old contents,
    // plus notafolder.
    EXPECT_EQ(left, QStringList({"full.csv", "full.xml", "notafolder", "old.csv", "old.xml"}));
}

TEST(RecordingCommandsWithoutJournal, NoJournalMeansNoRecordingsAndNoneIsCreated)
{
    QTemporaryDir top;
    // The journal folder is never created, so neither command may create it.
    const QString folder = top.filePath(QStringLiteral("tq612"));
    const QString file = top.filePath(QStringLiteral("out.csv"));
    Captured out;
    Captured errors;
    // The program name given here is the prefix on every error line, as "tq612-demo:" shows.
    RecordingCommands commands(QStringLiteral("tq612-demo"), folder, out.stream(), errors.stream());

    // Having no journal is not a failure for the listing, which exits 0 with a message on the
    // output stream. The export still fails, because recording 1 cannot exist.
    EXPECT_EQ(commands.list(), 0);
    EXPECT_EQ(out.text(), "No recordings yet: there is no journal at " + folder.toStdString() + "/journal.sqlite.\n");
    EXPECT_EQ(commands.exportRecording(1, file), RecordingCommands::kFailed);
    EXPECT_EQ(errors.text(),
              "tq612-demo: no recordings yet: there is no journal at " + folder.toStdString() + "/journal.sqlite.\n");
    EXPECT_FALSE(QFile::exists(folder));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(RecordingCommandsWithoutJournal, ADamagedJournalIsAFailureOfBothCommands)
{
    QTemporaryDir folder;
    // 8192 bytes of 'x' under the journal's name cannot be read as a database.
    writeFile(folder.filePath(RecordingJournal::kFileName), QByteArray(8192, 'x'));
    Captured out;
    Captured errors;
    RecordingCommands commands(QStringLiteral("tq612"), folder.path(), out.stream(), errors.stream());

    EXPECT_EQ(commands.list(), RecordingCommands::kFailed);
    EXPECT_EQ(commands.exportRecording(1, folder.filePath(QStringLiteral("out.csv"))), RecordingCommands::kFailed);
    // One "cannot read the journal" line for each command, so the count is 2.
    EXPECT_EQ(QString::fromStdString(errors.text()).count(QStringLiteral("tq612: cannot read the journal ")), 2)
        << errors.text();
    EXPECT_EQ(out.text(), "");
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("out.csv"))));
}

// A disk that fills up part of the way through a write, the system's own: the CSV export names
// the reason as the table formats do, and leaves nothing on it.
TEST(RecordingCommandsOnAFullDisk, TheReasonIsNamed)
{
    QTemporaryDir folder;
    QTemporaryDir small;
    {
        RecordingJournal journal(folder.path());
        // 2000 rows make the export outgrow the small file system given below, so a write fails
        // part of the way through, not at creation.
        for (int no = 1; no <= 2000; ++no)
            journal.append(reading(no, 20.0 + no / 10.0));
    }
    const PrivateMounts::Result full =
        PrivateMounts::runWith(PrivateMounts::smallDisk(small.path(), 16), [&] {
            std::string text;
            for (const char* name : {"big.csv", "big.xml"}) {
                const QString file = small.filePath(QString::fromLatin1(name));
                text += outcomeOf(folder.path(), [&](RecordingCommands& c) { return c.exportRecording(1, file); });
            }
            // Whatever files are left on the small disk are listed; the expected empty list after
            // "left: " shows that both failed exports removed their partial files.
            return text + "left: " + QDir(small.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        });
    // Machines that cannot make a private mount skip the test, with the reason reported.
    if (!full.ran)
        GTEST_SKIP() << "no small file system of its own on this machine: " << full.text;
    EXPECT_EQ(full.text, "exit 1\nerrors: tq612: cannot write " + small.filePath("big.csv").toStdString()
                             + ": No space left on device\n"
                               "exit 1\nerrors: tq612: Cannot write file \""
                             + small.filePath("big.xml").toStdString() + "\". No space left on device\nleft: ");
}

// The commands only read: a journal this version wrote and closed, an empty file of its name and
// one from the first version are read alike on disk and on a read-only mount, and stay byte for
// byte as they were, with nothing new beside them.
TEST(RecordingCommandsOnlyRead, NothingChangesOnDiskAndAReadOnlyMountReadsAlike)
{
    // Opens a journal, writes kFirstRows as recording 1, and closes it when the lambda returns.
    const auto written = [](const QString& folder) {
        RecordingJournal journal(folder);
        for (const JournalRow& row : kFirstRows)
            journal.append(row);
    };
    const struct {
        const char* what;
        std::function<void(const QString& folder)> make;
        bool holdsTheRows;
    } cases[] = {
        {"written by this version", written, true},
        {"an empty file", [](const QString& folder) { writeFile(folder + "/journal.sqlite", ""); }, false},
        {"from the first version", [](const QString& folder) { writeFirstVersionJournal(folder + "/journal.sqlite"); },
         true},
    };
    std::string noReadOnlyMount;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        QTemporaryDir outputs;
        c.make(folder.path());
        // The snapshot covers names, modes, sizes and contents, so any new file, lock, log or
        // change of bytes breaks the later comparisons.
        const std::map<std::string, std::string> before = entriesOf(folder.path());
        const QString csv = outputs.filePath(QStringLiteral("one.csv"));
        const std::string expected =
            c.holdsTheRows ? "exit 0\n"
                             "ID  Origin  Device  First                          Last                           Rows  Published  Saved\n"
                             " 1  window  -       2026-12-10T13:14:16.250+01:00  2026-12-10T13:14:17.250+01:00     2          -  not saved\n"
                             "exit 0\nSaved recording 1 (2 rows) to " + csv.toStdString() + ".\n"
                             "No,Date and time,Value,Unit\r\n"
                             "1,2026-12-10T13:14:16.250+01:00,20,\u00B0C\r\n"
                             "2,2026-12-10T13:14:17.250+01:00,20.5,\u00B0C\r\n"
                           : "exit 0\nNo recordings yet in the journal " + folder.filePath("journal.sqlite").toStdString()
                                 + ".\n"
                                   "exit 1\nerrors: tq612: the journal holds no recording 1; --recordings lists the "
                                   "ones it holds.\n";
        EXPECT_EQ(listedAndExported(folder.path(), csv), expected);
        EXPECT_EQ(entriesOf(folder.path()), before);

        // The same commands are run again on a read-only mount of the folder and must print the
        // same text. The CSV goes to a separate, writable folder.
        const PrivateMounts::Result readOnly = PrivateMounts::runWith(
            PrivateMounts::readOnly(folder.path()), [&] { return listedAndExported(folder.path(), csv); });
        if (readOnly.ran)
            EXPECT_EQ(readOnly.text, expected);
        else
            noReadOnlyMount = readOnly.text;
        EXPECT_EQ(entriesOf(folder.path()), before);
    }
    // The skip comes after every case, so the on-disk checks still run and count when no read-only
    // mount can be made.
    if (!noReadOnlyMount.empty())
        GTEST_SKIP() << "no read-only mount of its own on this machine (" << noReadOnlyMount
                     << "); the cases on disk ran";
}

// A program recording meanwhile keeps its latest rows in the write-ahead log beside the journal:
// the commands read them from there, and the program goes on recording.
TEST(RecordingCommandsOnlyRead, ReadWhatARunningRecordingHasWritten)
{
    QTemporaryDir folder;
    QTemporaryDir outputs;
    const QString csv = outputs.filePath(QStringLiteral("one.csv"));
    // The journal stays open for the whole test, as it would in a program that is still recording.
    RecordingJournal journal(folder.path());
    for (const JournalRow& row : kFirstRows)
        journal.append(row);
    // After the flush, the rows are in the write-ahead log, whose existence is checked next; the
    // commands must read them from there.
    journal.flush();
    ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("journal.sqlite-wal"))));
    const std::string read = listedAndExported(folder.path(), csv);
    EXPECT_NE(read.find("     2          -  not saved\n"), std::string::npos) << read;
    EXPECT_NE(read.find("Saved recording 1 (2 rows)"), std::string::npos) << read;
    EXPECT_NE(read.find("2,2026-12-10T13:14:17.250+01:00,20.5,\u00B0C\r\n"), std::string::npos) << read;

    journal.append(reading(3, 21.0));
    journal.flush();
    // keeping() is true, so the commands' reads did not stop the open journal from going on.
    EXPECT_TRUE(journal.keeping());
    const std::string later = outcomeOf(folder.path(), [](RecordingCommands& c) { return c.list(); });
    // The third row written after the first read is seen, so each command run reads the log
    // afresh.
    EXPECT_NE(later.find("     3          -  not saved\n"), std::string::npos) << later;
}

}  // namespace
