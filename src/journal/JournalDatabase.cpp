/*
 * Keeps recordings and their readings in a SQLite file that is opened either for writing, in
 * write-ahead-log mode and brought up to the current schema version, or for reading only. The
 * constructor checks the file and its -wal and -shm companions, opens the connection and reads
 * user_version. For a writer it also creates or upgrades the tables in one transaction and
 * prepares the insert that appendRow reuses. Readers list recordings, each with its first and last
 * reading, through recordings(), and walk one recording's rows in seq order. Every failing call
 * becomes a JournalError through fail(), its kind taken from the SQLite result code.
 */
#include "journal/JournalDatabase.h"

#include <QFile>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a statement waits for another program's transaction before the journal gives up.
constexpr int kBusyTimeoutMs = 2000;

// Readings are the user's own: no other local user reads them.
constexpr mode_t kFileMode = 0600;

// AUTOINCREMENT, so that the id of a removed recording never names another one: a program that
// still writes to it (or its lock file) cannot mix its rows into a stranger's.
const char* const kRecordingsTable = R"sql(
CREATE TABLE recordings(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  started INTEGER NOT NULL,
  updated INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'recording',
  saved_rows INTEGER NOT NULL DEFAULT 0,
  device TEXT NOT NULL DEFAULT '',
  origin TEXT NOT NULL DEFAULT 'window',
  published INTEGER
);
)sql";

// Version 2 knew neither the instrument nor the program: its recordings were all made by the
// window, which chose no instrument of its own before.
const char* const kAddSources = R"sql(
ALTER TABLE recordings ADD COLUMN device TEXT NOT NULL DEFAULT '';
ALTER TABLE recordings ADD COLUMN origin TEXT NOT NULL DEFAULT 'window';
)sql";

// Version 3 published nothing: its recordings stay unpublished.
const char* const kAddPublished = R"sql(
ALTER TABLE recordings ADD COLUMN published INTEGER;
)sql";

// readings is keyed by (recording, seq) WITHOUT ROWID, so a recording's rows are stored together
// in seq order; readings_iso shows taken_at at its own offset: 0 ms with utc_offset 3600 gives
// 1970-01-01T01:00:00.000+01:00.
const char* const kSchema = R"sql(
CREATE TABLE readings(
  recording INTEGER NOT NULL REFERENCES recordings(id),
  seq INTEGER NOT NULL,
  no INTEGER,
  time TEXT,
  value_text TEXT,
  unit_text TEXT,
  taken_at INTEGER NOT NULL,
  utc_offset INTEGER NOT NULL,
  value REAL,
  unit TEXT,
  PRIMARY KEY(recording, seq)
) WITHOUT ROWID;
CREATE VIEW readings_iso AS
SELECT recording, seq, no, time, value_text, unit_text,
       strftime('%Y-%m-%dT%H:%M:%f', taken_at / 1000.0, 'unixepoch', utc_offset || ' seconds')
         || CASE WHEN utc_offset < 0 THEN '-' ELSE '+' END
         || printf('%02d:%02d', abs(utc_offset) / 3600, abs(utc_offset) % 3600 / 60) AS taken_at,
       value, unit
FROM readings;
)sql";

JournalError::Kind kindOf(int code)
{
    // An extended result code keeps its primary code in the low byte, so the mask maps
    // SQLITE_BUSY_SNAPSHOT to Locked, for example.
    switch (code & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return JournalError::Kind::Unwritable;
    case SQLITE_FULL:
        return JournalError::Kind::Full;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return JournalError::Kind::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return JournalError::Kind::Corrupt;
    default:
        return JournalError::Kind::Other;
    }
}

QDateTime dateTimeOf(int64_t msSinceEpoch, int utcOffsetSeconds)
{
    // The stored offset is applied as given, so a reading shows the clock time it was taken at,
    // whatever the reader's own zone.
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::OffsetFromUTC, utcOffsetSeconds);
}

// Texts are kept byte for byte, as the table holds them; the instrument's are plain ASCII, so
// other tools read them as the UTF-8 text SQLite expects.
QByteArrayView textView(sqlite3_stmt* statement, int column)
{
    // The text is fetched before its length, as SQLite requires; a NULL column gives a null
    // pointer and 0 bytes, which is an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(statement, column));
}

QByteArray textColumn(sqlite3_stmt* statement, int column)
{
    // Copies the bytes, because the view is good only until the statement steps on or is
    // finalized.
    return textView(statement, column).toByteArray();
}

void bindText(sqlite3_stmt* statement, int index, const QByteArray& bytes)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as a toUtf8() result may
    // die right after the bind.
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// Finalizes a prepared statement when it goes out of scope.
struct Statement {
    sqlite3_stmt* handle;
    ~Statement() { sqlite3_finalize(handle); }
    operator sqlite3_stmt*() const { return handle; }
};

bool isLink(const QByteArray& path)
{
    struct stat info;
    // lstat, not stat, so a link is seen as a link rather than as what it points to.
    return ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool exists(const QByteArray& path)
{
    struct stat info;
    // lstat again, so a link that points nowhere still counts as existing.
    return ::lstat(path.constData(), &info) == 0;
}

// The journal's files are created 0600 (SQLite gives its log and index the database's mode), and
// those an earlier version left readable by others are narrowed.
void keepPrivate(const QByteArray& file)
{
    // O_CREAT makes a missing database 0600 before SQLite opens it; O_NOFOLLOW refuses a link that
    // appeared after the check.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return;  // SQLite's own open then says why
    struct stat info;
    // Only a regular file is narrowed; anything else in its place is left for SQLite's open to
    // report.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777) != kFileMode)
        ::fchmod(fd, kFileMode);
    ::close(fd);
}

// What changes when a program writes the file: its identity, size and time of change.
QByteArray fileState(const QByteArray& path)
{
    struct stat info;
    // A file that cannot be read with stat gives "gone", which never equals a real state, so
    // checkReadWhole then reports a change.
    if (::stat(path.constData(), &info) != 0)
        return "gone";
    // Equal strings mean the file was neither replaced (inode) nor written (size, and change time
    // to the nanosecond), as far as stat can tell.
    return QByteArray::number(qulonglong(info.st_ino)) + ' ' + QByteArray::number(qlonglong(info.st_size)) + ' '
           + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
}

// A URI, so that the query can say how to read; the path's own '?' and '#' are escaped.
QByteArray readOnlyUri(const QString& path, bool immutable)
{
    // Every character but '/' is percent-encoded, so a path like "a?b" is not taken as the start
    // of the query; immutable=1 makes SQLite take no locks and want no -shm file.
    return QByteArray("file:") + QUrl::toPercentEncoding(path, "/") + "?mode=ro" + (immutable ? "&immutable=1" : "");
}

}  // namespace

JournalDatabase::JournalDatabase(const QString& path, Access access) : m_file(QFile::encodeName(path))
{
    const QByteArray& file = m_file;
    // All three names are checked, for either access, before anything is opened.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (isLink(file + suffix))
            throw JournalError(JournalError::Kind::Corrupt, "the journal's file " + (file + suffix).toStdString()
                                                                + " is a link, not the journal itself");
    }
    // SQLITE_OPEN_NOFOLLOW makes SQLite itself refuse a link as the database, besides the check
    // just made.
    int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    QByteArray name = file;
    if (access == Access::ReadWrite) {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            // The database itself is always made private, created if need be; the log and index
            // only when they already exist, since SQLite gives them the database's mode when it
            // creates them.
            if (*suffix == 0 || exists(file + suffix))
                keepPrivate(file + suffix);
        }
    } else {
        // Without a write-ahead log nothing is being written (a writer keeps one while it has
        // the database open), so the file can be read as it is, with no index file beside it:
        // this is what lets a read-only folder or mount be read at all.
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        // Opened while a writer holds the journal, the -wal file exists: unlocked is false, the
        // URI carries no immutable=1, and SQLite takes its usual read locks.
        const bool unlocked = !exists(file + "-wal");
        // The state kept here is what checkReadWhole later compares against.
        if (unlocked)
            m_unlockedState = fileState(file);
        name = readOnlyUri(path, unlocked);
    }
    // Each connection stays on the thread that opened it, so SQLite need not lock around every call.
    const int opened = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    if (opened != SQLITE_OK) {
        // The message is taken before closing, since the handle cannot give it afterwards; without
        // a handle, the code's own text is used.
        const JournalError error(kindOf(opened), std::string("cannot open the journal: ")
                                                     + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(opened)));
        sqlite3_close(m_db);
        throw error;
    }
    try {
        // Each statement waits up to 2000 ms for another program's lock before failing as Locked.
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        if (access == Access::ReadWrite) {
            // WAL lets a reader go on while a recorder writes; synchronous=FULL syncs the log at
            // each commit, so a committed reading survives a power cut.
            exec("PRAGMA journal_mode=WAL", "opening the journal");
            exec("PRAGMA synchronous=FULL", "opening the journal");
            // Replaces SQLite's own copying of the log after a commit.
            sqlite3_wal_hook(
                m_db,
                [](void* self, sqlite3*, const char*, int pages) {
                    // Only notes how many pages the log holds after each commit; nothing is copied
                    // back into the database from here.
                    static_cast<JournalDatabase*>(self)->m_logPages = pages;
                    return SQLITE_OK;
                },
                this);
            // Reading a long recording back straight from the mapped file saves copying every page.
            exec("PRAGMA mmap_size=1073741824", "opening the journal");
        }
        Statement version{prepare("PRAGMA user_version", "opening the journal")};
        if (sqlite3_step(version) != SQLITE_ROW)
            fail(sqlite3_errcode(m_db), "reading the journal's version");
        const int found = sqlite3_column_int(version, 0);
        // Reset at once, so the statement holds no read lock while an upgrade below takes the
        // write lock.
        sqlite3_reset(version);
        // Applies to readers too: a newer layout is refused, never read.
        if (found > kSchemaVersion)
            throw JournalError(JournalError::Kind::Newer, "the journal was written by a newer version of the program");
        // Version 0 means no tables yet; for a reader, recordings() then returns nothing instead
        // of querying tables that are not there.
        m_empty = found == 0;
        m_version = found;
        if (access == Access::ReadWrite && found < kSchemaVersion) {
            // Creation or upgrade and the new user_version are committed together, under the write
            // lock BEGIN IMMEDIATE takes.
            begin();
            if (found == 0) {
                exec(kRecordingsTable, "setting up the journal");
                exec(kSchema, "setting up the journal");
            } else if (found == 1) {
                // The recordings' ids are copied into a table that never hands out an id twice.
                exec("ALTER TABLE recordings RENAME TO recordings_v1", "setting up the journal");
                exec(kRecordingsTable, "setting up the journal");
                // Only the five version-1 columns are copied: device and origin take their
                // defaults '' and 'window', and published stays NULL.
                exec("INSERT INTO recordings(id, started, updated, status, saved_rows) "
                     "SELECT id, started, updated, status, saved_rows FROM recordings_v1;"
                     "DROP TABLE recordings_v1;",
                     "setting up the journal");
            } else {
                // A version-2 journal runs both additions and a version-3 journal only
                // kAddPublished.
                if (found == 2)
                    exec(kAddSources, "setting up the journal");
                exec(kAddPublished, "setting up the journal");
            }
            exec(QByteArray("PRAGMA user_version=" + QByteArray::number(kSchemaVersion)).constData(),
                 "setting up the journal");
            commit();
            // Set from kSchemaVersion, which is what the file now is.
            m_empty = false;
            m_version = kSchemaVersion;
        }
        // Only a writer prepares m_append; a reader keeps it null, and sqlite3_finalize accepts
        // null.
        if (access == Access::ReadWrite)
            m_append = prepare("INSERT INTO readings(recording, seq, no, time, value_text, unit_text, taken_at, "
                               "utc_offset, value, unit) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               "opening the journal");
    } catch (...) {
        // Also covers a failure before m_append was prepared, since finalizing null does nothing.
        sqlite3_finalize(m_append);
        sqlite3_close(m_db);
        throw;
    }
}

// Finalized first: sqlite3_close leaves the connection open while a prepared statement remains.
JournalDatabase::~JournalDatabase()
{
    sqlite3_finalize(m_append);
    sqlite3_close(m_db);
}

void JournalDatabase::fail(int code, const char* doing)
{
    // sqlite3_errmsg describes the connection's latest failure, so fail must follow the failing
    // call directly.
    throw JournalError(kindOf(code), std::string(doing) + ": " + sqlite3_errmsg(m_db));
}

void JournalDatabase::exec(const char* sql, const char* doing)
{
    // sqlite3_exec runs every statement in the text, which lets kSchema and the migrations be one
    // string each.
    const int result = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        fail(result, doing);
}

sqlite3_stmt* JournalDatabase::prepare(const char* sql, const char* doing)
{
    sqlite3_stmt* statement = nullptr;
    // -1 reads the SQL up to its terminating zero.
    const int result = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    if (result != SQLITE_OK)
        fail(result, doing);
    return statement;
}

void JournalDatabase::checkReadWhole() const
{
    // Only a reader that opened with no log checks: a log appearing, or the file's identity, size
    // or time changing, means a writer started and the read may mix old and new pages.
    if (!m_unlockedState.isEmpty() && (exists(m_file + "-wal") || fileState(m_file) != m_unlockedState))
        throw JournalError(JournalError::Kind::Other,
                           "a program began recording into the journal while it was read; run the command again");
}

void JournalDatabase::begin()
{
    // IMMEDIATE takes the write lock at BEGIN, so a busy journal fails here, after the busy
    // timeout, instead of in the middle of the transaction.
    exec("BEGIN IMMEDIATE", "writing the journal");
}

void JournalDatabase::commit()
{
    exec("COMMIT", "writing the journal");
}

void JournalDatabase::rollback() noexcept
{
    // Its result is ignored, so a catch block can call it and still rethrow the first error.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

int64_t JournalDatabase::createRecording(const QDateTime& now, const JournalSource& source)
{
    Statement insert{prepare("INSERT INTO recordings(started, updated, device, origin, published) "
                             "VALUES(?, ?, ?, ?, ?)",
                             "writing the journal")};
    // started and updated begin equal.
    sqlite3_bind_int64(insert, 1, now.toMSecsSinceEpoch());
    sqlite3_bind_int64(insert, 2, now.toMSecsSinceEpoch());
    bindText(insert, 3, source.device.toUtf8());
    bindText(insert, 4, originName(source.origin).toUtf8());
    // published stays NULL for a recording that is not published; 0 marks one whose rows the
    // broker still has to get, and only a non-NULL value is ever raised by setPublished.
    if (source.published)
        sqlite3_bind_int64(insert, 5, 0);
    const int result = sqlite3_step(insert);
    if (result != SQLITE_DONE)
        fail(result, "writing the journal");
    // With AUTOINCREMENT this id was never given to an earlier recording.
    return sqlite3_last_insert_rowid(m_db);
}

void JournalDatabase::appendRow(int64_t recording, int64_t seq, const JournalRow& row)
{
    sqlite3_stmt* s = m_append;
    // The insert is reused for every row; clearing the bindings makes each skipped parameter NULL,
    // so a row with no number, value or unit does not inherit the previous row's.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    sqlite3_bind_int64(s, 1, recording);
    sqlite3_bind_int64(s, 2, seq);
    if (row.no)
        sqlite3_bind_int(s, 3, *row.no);
    bindText(s, 4, row.time);
    bindText(s, 5, row.valueText);
    bindText(s, 6, row.unitText);
    sqlite3_bind_int64(s, 7, row.takenAt.toMSecsSinceEpoch());
    // The offset in seconds is stored beside the instant, so the row reads back at the clock time
    // it was taken with.
    sqlite3_bind_int(s, 8, row.takenAt.offsetFromUtc());
    if (row.value)
        sqlite3_bind_double(s, 9, *row.value);
    // An empty unit is stored as NULL; rowAt reads NULL back as an empty text.
    if (!row.unit.isEmpty())
        bindText(s, 10, row.unit);
    const int result = sqlite3_step(s);
    if (result != SQLITE_DONE)
        fail(result, "writing the journal");
}

void JournalDatabase::setStatus(int64_t recording, const QString& status, const QDateTime& now)
{
    Statement update{prepare("UPDATE recordings SET status = ?, updated = ? WHERE id = ?", "writing the journal")};
    bindText(update, 1, status.toLocal8Bit());
    sqlite3_bind_int64(update, 2, now.toMSecsSinceEpoch());
    sqlite3_bind_int64(update, 3, recording);
    const int result = sqlite3_step(update);
    if (result != SQLITE_DONE)
        fail(result, "writing the journal");
}

void JournalDatabase::setSavedRows(int64_t recording, int64_t savedRows, const QDateTime& now)
{
    // max keeps saved_rows from going down: with 50 stored, a late 40 leaves 50.
    Statement update{prepare("UPDATE recordings SET saved_rows = max(saved_rows, ?), updated = ? WHERE id = ?",
                                     "writing the journal")};
    sqlite3_bind_int64(update, 1, savedRows);
    sqlite3_bind_int64(update, 2, now.toMSecsSinceEpoch());
    sqlite3_bind_int64(update, 3, recording);
    const int result = sqlite3_step(update);
    if (result != SQLITE_DONE)
        fail(result, "writing the journal");
}

void JournalDatabase::setPublished(int64_t recording, int64_t rows)
{
    // Not a change the user made: `updated` stays, so housekeeping's clock is not reset by it.
    Statement update{prepare("UPDATE recordings SET published = max(published, ?) WHERE id = ? AND published IS NOT NULL",
                             "writing the journal")};
    // The IS NOT NULL test leaves a recording that is not published untouched; max keeps the count
    // from going down.
    sqlite3_bind_int64(update, 1, rows);
    sqlite3_bind_int64(update, 2, recording);
    const int result = sqlite3_step(update);
    if (result != SQLITE_DONE)
        fail(result, "writing the journal");
}

std::vector<JournalRecording> JournalDatabase::recordings()
{
    if (m_empty)
        return {};
    // A recording's rows are numbered from 0 without gaps, so its last row tells their number
    // without reading them all.
    // A journal older than the recordings' sources, read as it is, holds only the window's.
    constexpr int kSourcesKeptSince = 3;
    constexpr int kPublishedKeptSince = 4;
    // Columns an older journal lacks are filled with constants, so the column positions below hold
    // at any version: version 3 selects r.device, r.origin, NULL.
    const QByteArray source = QByteArray(m_version >= kSourcesKeptSince ? "r.device, r.origin" : "'', 'window'")
                              + (m_version >= kPublishedKeptSince ? ", r.published" : ", NULL");
    // f joins the row with seq 0 and l the row with the highest seq; LEFT JOIN keeps a recording
    // without rows, its reading columns NULL.
    const QByteArray sql = "SELECT r.id, r.status, r.saved_rows, l.seq, "
                           "  f.taken_at, f.utc_offset, l.taken_at, l.utc_offset, " + source + " "
                           "FROM recordings r "
                           "LEFT JOIN readings f ON f.recording = r.id AND f.seq = 0 "
                           "LEFT JOIN readings l ON l.recording = r.id "
                           "  AND l.seq = (SELECT max(seq) FROM readings WHERE recording = r.id) "
                           "ORDER BY r.id";
    Statement select{prepare(sql.constData(), "reading the journal")};
    std::vector<JournalRecording> found;
    int result;
    while ((result = sqlite3_step(select)) == SQLITE_ROW) {
        JournalRecording recording;
        recording.id = sqlite3_column_int64(select, 0);
        recording.status = QString::fromUtf8(textColumn(select, 1));
        recording.savedRows = sqlite3_column_int64(select, 2);
        if (sqlite3_column_type(select, 3) != SQLITE_NULL)
            recording.rows = sqlite3_column_int64(select, 3) + 1;
        if (sqlite3_column_type(select, 4) != SQLITE_NULL)
            recording.first = dateTimeOf(sqlite3_column_int64(select, 4), sqlite3_column_int(select, 5));
        if (sqlite3_column_type(select, 6) != SQLITE_NULL)
            recording.last = dateTimeOf(sqlite3_column_int64(select, 6), sqlite3_column_int(select, 7));
        recording.device = QString::fromUtf8(textView(select, 8));
        recording.origin = originNamed(QString::fromUtf8(textView(select, 9)));
        if (sqlite3_column_type(select, 10) != SQLITE_NULL)
            recording.published = sqlite3_column_int64(select, 10);
        found.push_back(recording);
    }
    if (result != SQLITE_DONE)
        fail(result, "reading the journal");
    return found;
}

std::optional<JournalRecording> JournalDatabase::recording(int64_t id)
{
    // Reads every recording and picks one; nullopt when no recording has that id.
    for (const JournalRecording& recording : recordings()) {
        if (recording.id == id)
            return recording;
    }
    return std::nullopt;
}

std::vector<JournalRow> JournalDatabase::rows(int64_t recording)
{
    std::vector<JournalRow> found;
    forEachRow(recording, [&found](const JournalRow& row) { found.push_back(row); });
    return found;
}

// Reads eight columns from `first` on, in the order no, time, value_text, unit_text, taken_at,
// utc_offset, value, unit; forEachRowFrom passes 1 because its column 0 is seq.
JournalRow JournalDatabase::rowAt(sqlite3_stmt* statement, int first)
{
    JournalRow row;
    if (sqlite3_column_type(statement, first) != SQLITE_NULL)
        row.no = sqlite3_column_int(statement, first);
    row.time = textColumn(statement, first + 1);
    row.valueText = textColumn(statement, first + 2);
    row.unitText = textColumn(statement, first + 3);
    row.takenAt = dateTimeOf(sqlite3_column_int64(statement, first + 4), sqlite3_column_int(statement, first + 5));
    if (sqlite3_column_type(statement, first + 6) != SQLITE_NULL)
        row.value = sqlite3_column_double(statement, first + 6);
    row.unit = textColumn(statement, first + 7);
    return row;
}

void JournalDatabase::forEachRowFrom(int64_t recording, int64_t fromSeq, int64_t limit,
                                     const NumberedRowVisitor& visit)
{
    Statement select{prepare("SELECT seq, no, time, value_text, unit_text, taken_at, utc_offset, value, unit "
                             "FROM readings WHERE recording = ? AND seq >= ? ORDER BY seq LIMIT ?",
                             "reading the journal")};
    sqlite3_bind_int64(select, 1, recording);
    sqlite3_bind_int64(select, 2, fromSeq);
    // fromSeq 100 with limit 50 gives seq 100 to 149, as far as they exist; a negative LIMIT means
    // no limit in SQLite.
    sqlite3_bind_int64(select, 3, limit);
    int result;
    while ((result = sqlite3_step(select)) == SQLITE_ROW)
        visit(sqlite3_column_int64(select, 0), rowAt(select, 1));
    if (result != SQLITE_DONE)
        fail(result, "reading the journal");
}

void JournalDatabase::forEachRow(int64_t recording, const RowVisitor& visit)
{
    Statement select{prepare("SELECT no, time, value_text, unit_text, taken_at, utc_offset, value, unit "
                             "FROM readings WHERE recording = ? ORDER BY seq",
                             "reading the journal")};
    sqlite3_bind_int64(select, 1, recording);
    int result;
    while ((result = sqlite3_step(select)) == SQLITE_ROW)
        visit(rowAt(select, 0));
    if (result != SQLITE_DONE)
        fail(result, "reading the journal");
}

void JournalDatabase::forEachTableRow(int64_t recording, const TableRowVisitor& visit)
{
    Statement select{
        prepare("SELECT no, time, value_text, unit_text, value FROM readings WHERE recording = ? ORDER BY seq",
                "reading the journal")};
    sqlite3_bind_int64(select, 1, recording);
    int result;
    while ((result = sqlite3_step(select)) == SQLITE_ROW) {
        std::optional<int32_t> no;
        if (sqlite3_column_type(select, 0) != SQLITE_NULL)
            no = sqlite3_column_int(select, 0);
        // The views are good only during the call, so the visitor must copy what it keeps; a NULL
        // value reads as 0.
        visit(no, textView(select, 1), textView(select, 2), textView(select, 3), float(sqlite3_column_double(select, 4)));
    }
    if (result != SQLITE_DONE)
        fail(result, "reading the journal");
}

void JournalDatabase::keepIdsAbove(int64_t id)
{
    // sqlite_sequence holds the highest id handed out; it has no row before the first one.
    Statement raise{prepare("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = 'recordings'", "writing the journal")};
    // max never lowers the sequence: with 7 stored and id 5, it stays 7, and the next recording
    // gets an id above both.
    sqlite3_bind_int64(raise, 1, id);
    int result = sqlite3_step(raise);
    if (result != SQLITE_DONE)
        fail(result, "writing the journal");
    // No row changed means sqlite_sequence has no entry for recordings yet, so one is made.
    if (sqlite3_changes64(m_db) == 0) {
        Statement insert{prepare("INSERT INTO sqlite_sequence(name, seq) VALUES('recordings', ?1)", "writing the journal")};
        sqlite3_bind_int64(insert, 1, id);
        result = sqlite3_step(insert);
        if (result != SQLITE_DONE)
            fail(result, "writing the journal");
    }
}

bool JournalDatabase::holdsRecording(int64_t recording)
{
    Statement select{prepare("SELECT 1 FROM recordings WHERE id = ?", "reading the journal")};
    sqlite3_bind_int64(select, 1, recording);
    const int result = sqlite3_step(select);
    // SQLITE_ROW means the recording is there and SQLITE_DONE that it is not; any other result is
    // an error.
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        fail(result, "reading the journal");
    return result == SQLITE_ROW;
}

std::vector<int64_t> JournalDatabase::finishedBefore(const QDateTime& before)
{
    // A recording the broker has not acknowledged whole stays until it has: it is the outbox.
    Statement select{prepare("SELECT id FROM recordings r WHERE updated < ? AND (status = 'emptied' OR saved_rows >= "
                             " coalesce((SELECT max(seq) + 1 FROM readings WHERE recording = r.id), 0)) "
                             "AND coalesce(published >= (SELECT max(seq) + 1 FROM readings WHERE recording = r.id), 1) "
                             "ORDER BY id",
                             "tidying the journal")};
    // A recording qualifies when it last changed before `before`, is emptied or has every row
    // saved, and is not published or has every row published; with 100 rows, 100 saved and 80
    // published, it stays.
    sqlite3_bind_int64(select, 1, before.toMSecsSinceEpoch());
    std::vector<int64_t> found;
    int result;
    while ((result = sqlite3_step(select)) == SQLITE_ROW)
        found.push_back(sqlite3_column_int64(select, 0));
    if (result != SQLITE_DONE)
        fail(result, "tidying the journal");
    return found;
}

int64_t JournalDatabase::removeSome(int64_t recording, int64_t rows)
{
    // Begun outside the try, so a failed BEGIN has nothing to roll back.
    begin();
    try {
        // From the last row down, so that what is left of a recording removed half-way is still
        // numbered from 0 without gaps.
        Statement remove{prepare("DELETE FROM readings WHERE recording = ?1 AND seq > "
                                 "(SELECT max(seq) FROM readings WHERE recording = ?1) - ?2",
                                 "tidying the journal")};
        sqlite3_bind_int64(remove, 1, recording);
        sqlite3_bind_int64(remove, 2, rows);
        // With rows seq 0 to 99 and rows = 10, seq 90 to 99 go; for a recording without rows the
        // bound is NULL and nothing is deleted.
        int result = sqlite3_step(remove);
        if (result != SQLITE_DONE)
            fail(result, "tidying the journal");
        const int64_t removed = sqlite3_changes64(m_db);
        // The recording itself goes only on a call that found no rows left, so repeated calls
        // remove rows in batches and then the recording.
        if (removed == 0) {
            Statement forget{prepare("DELETE FROM recordings WHERE id = ?", "tidying the journal")};
            sqlite3_bind_int64(forget, 1, recording);
            result = sqlite3_step(forget);
            if (result != SQLITE_DONE)
                fail(result, "tidying the journal");
        }
        commit();
        return removed;
    } catch (...) {
        // Undoes a partial removal before the error is passed on.
        rollback();
        throw;
    }
}
