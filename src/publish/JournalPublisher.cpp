/*
 * Publishes a recording journal's rows over MQTT from a worker thread. The journal's commit
 * listener passes row counts into a map guarded by a mutex and wakes the worker through an
 * eventfd. The worker's loop takes those counts, connects with growing retry delays, sends rows
 * from a read-only copy of the journal up to a window of unacknowledged messages, and hands
 * acknowledged counts back to the journal at intervals. When the connection is lost, sending
 * rewinds to the last acknowledged row. On stop, waiting rows get a short grace period, then a
 * retained "offline" status is sent.
 */
#include "publish/JournalPublisher.h"

#include "journal/JournalDatabase.h"
#include "journal/RecordingJournal.h"
#include "publish/AcknowledgedRows.h"
#include "publish/MqttConnection.h"
#include "publish/MqttTopic.h"
#include "publish/ReadingPayload.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Messages in flight at once: enough to keep a broker across a network busy, few enough that a
// reconnect sends little twice.
constexpr size_t kWindow = 100;
// The most rows read from the journal in one forEachRowFrom call.
constexpr int64_t kReadBatch = 500;
// How often the acknowledged counts are handed to the journal: each hand-over costs it a commit.
constexpr milliseconds kMarkEvery{250};
constexpr milliseconds kFirstRetry{500};
// The retry delay doubles from 0.5 s: 0.5, 1, 2, 4, 8, 16, then 30 s; for a permanent failure it
// goes up to 120 s.
constexpr milliseconds kLastRetry{30'000};
// While connected the library must be called now and then to keep the connection alive.
constexpr milliseconds kServiceEvery{5'000};
// What a clean stop grants the broker: the readings still on their way, then "offline".
constexpr milliseconds kStopGrace{2'000};

QString readingsText(int64_t count)
{
    return count == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(count);
}

QString readingsWaitText(int64_t count)
{
    return count == 1 ? QStringLiteral("1 reading waits") : QStringLiteral("%1 readings wait").arg(count);
}

}  // namespace

class JournalPublisher::Worker {
public:
    // The eventfd is a counter: each write adds to it and a read empties it, so poll reports it
    // readable while any wake is unread.
    Worker(JournalPublisher& owner, const MqttSettings& settings, const QString& journalPath, const QString& device,
           JournalOrigin origin)
        : m_owner(owner),
          m_settings(settings),
          m_journalPath(journalPath),
          m_device(device),
          m_origin(origin),
          m_readingTopic(readingTopic(settings, device)),
          m_statusTopic(statusTopic(settings, device)),
          m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~Worker() { ::close(m_wake); }

    // Called on the journal writer's side. Only the latest row count per recording is kept until
    // the worker takes it.
    void committed(int64_t recording, int64_t rows)
    {
        {
            std::lock_guard lock(m_mutex);
            m_committed[recording] = rows;
        }
        wake();
    }
    // The loop sees the flag on its next round; wake makes a blocked poll return at once.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        wake();
    }
    void run();

private:
    void wake()
    {
        const uint64_t one = 1;
        // Several wakes before a read come down to a single readable event.
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
    void tell(const QString& message)
    {
        // Queued onto the owner's thread, so told is emitted there and not on the worker.
        QMetaObject::invokeMethod(&m_owner, [owner = &m_owner, message] { emit owner->told(message); },
                                  Qt::QueuedConnection);
    }
    QString brokerName() const { return QStringLiteral("%1:%2").arg(m_settings.host).arg(m_settings.port); }

    bool openJournal();
    void takeCommitted();
    void startFromJournal(int64_t recording);
    void connect();
    void publishWaiting();
    void handOverAcknowledged();
    void lost(const MqttConnection::Failure& failure);
    void dropConnection();
    int64_t waiting() const;
    void waitForWork(Clock::time_point until);
    void finish();

    // Rows from published up to next are in flight; rows from next up to onDisk are still to be
    // sent.
    struct Recording {
        int64_t onDisk = 0;     // rows the journal committed
        int64_t next = 0;       // the next row to send
        int64_t published = 0;  // rows the broker acknowledged
        // Rows of a recording with sent false never go out, and waiting() leaves them out.
        bool sent = true;       // false for a recording made with publishing off, taken up again
    };

    JournalPublisher& m_owner;
    const MqttSettings m_settings;
    const QString m_journalPath;
    const QString m_device;
    const JournalOrigin m_origin;
    const QByteArray m_readingTopic;
    const QByteArray m_statusTopic;
    const int m_wake;

    std::mutex m_mutex;
    std::map<int64_t, int64_t> m_committed;  // under m_mutex: what the journal's writer told
    bool m_stopping = false;                 // under m_mutex

    // The worker's thread's alone from here on.
    std::unique_ptr<JournalDatabase> m_database;
    std::map<int64_t, Recording> m_recordings;
    std::unique_ptr<MqttConnection> m_connection;
    bool m_connected = false;
    bool m_connectionLost = false;
    std::optional<MqttConnection::Failure> m_failure;
    QString m_toldFailure;  // the last failure told, so a lasting one is told once
    AcknowledgedRows m_acknowledged;
    milliseconds m_retryDelay = kFirstRetry;
    // Set to now, so the first round of the loop connects at once.
    Clock::time_point m_nextTry = Clock::now();
    Clock::time_point m_nextMark = Clock::now();
    // -1 until an "offline" status has been published.
    int m_offlineMid = -1;
    bool m_offlineAcknowledged = false;
};

QByteArray JournalPublisher::statusTopic(const MqttSettings& settings, const QString& device)
{
    // Gives prefix/device/status, with the device name made safe by topicSafe.
    return (settings.prefix + QLatin1Char('/') + topicSafe(device) + QStringLiteral("/status")).toUtf8();
}

QByteArray JournalPublisher::readingTopic(const MqttSettings& settings, const QString& device)
{
    return (settings.prefix + QLatin1Char('/') + topicSafe(device) + QStringLiteral("/reading")).toUtf8();
}

JournalPublisher::JournalPublisher(const MqttSettings& settings, RecordingJournal& journal, const QString& device,
                                   JournalOrigin origin, QObject* parent)
    : QObject(parent), m_journal(journal)
{
    // The worker reads the journal's file beside its writer, so the writer must have made it.
    journal.flush();
    // The worker is built before the listener is set, because the listener calls into it.
    m_worker = std::make_unique<Worker>(*this, settings, journal.path(), device, origin);
    journal.setCommitListener([this](int64_t recording, int64_t rows) { committed(recording, rows); });
    // The thread starts last, after the worker and the listener are in place.
    m_thread = std::thread([this] { m_worker->run(); });
}

JournalPublisher::~JournalPublisher()
{
    // Flushing first lets the last rows be committed and reported before the worker is told to
    // stop.
    m_journal.flush();
    m_worker->stop();
    m_thread.join();
    // The listener is removed only after the join, while m_worker still exists for any call that
    // comes through it.
    m_journal.setCommitListener({});
}

void JournalPublisher::committed(int64_t recording, int64_t rows)
{
    m_worker->committed(recording, rows);
}

void JournalPublisher::Worker::run()
{
    if (openJournal()) {
        for (const JournalRecording& recording : m_database->recordings()) {
            // At start, picks up this device's and origin's recordings whose published count is
            // behind their rows. A recording with no published value is skipped.
            if (recording.published && *recording.published < recording.rows && recording.device == m_device
                && recording.origin == m_origin)
                m_recordings[recording.id] = {recording.rows, *recording.published, *recording.published};
        }
    }
    Clock::time_point stopBy = Clock::time_point::max();
    for (;;) {
        bool stopping;
        {
            std::lock_guard lock(m_mutex);
            stopping = m_stopping;
        }
        takeCommitted();
        // The grace period starts only once, the first time the stop is seen: 2 s to send what
        // waits.
        if (stopping && stopBy == Clock::time_point::max())
            stopBy = Clock::now() + kStopGrace;
        // Stops at once when not connected or when nothing waits; otherwise it stops when the
        // grace period runs out.
        if (stopping && (!m_connected || waiting() == 0 || Clock::now() >= stopBy))
            break;
        if (!m_connection && !stopping && Clock::now() >= m_nextTry)
            connect();
        if (m_connected)
            publishWaiting();
        if (Clock::now() >= m_nextMark)
            handOverAcknowledged();
        // With a connection the loop wakes at least every 5 s to service it; without one it wakes
        // when the next retry is due.
        Clock::time_point until = m_connection ? Clock::now() + kServiceEvery : m_nextTry;
        // Acknowledgements are handed to the journal soon after they come, the last ones too.
        if (m_acknowledged.inFlight() > 0 || m_acknowledged.moved() || stopping)
            until = std::min(until, m_nextMark);
        if (stopping)
            until = std::min(until, stopBy);
        waitForWork(until);
        // The connection is dropped here, outside its own callbacks, after the wait in which they
        // ran.
        if (m_connectionLost)
            dropConnection();
    }
    finish();
}

bool JournalPublisher::Worker::openJournal()
{
    try {
        m_database = std::make_unique<JournalDatabase>(m_journalPath, JournalDatabase::Access::ReadOnly);
        return true;
    } catch (const JournalError& error) {
        m_database.reset();
        tell(QStringLiteral("MQTT: cannot read the journal to publish it: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
}

void JournalPublisher::Worker::takeCommitted()
{
    std::map<int64_t, int64_t> committed;
    {
        std::lock_guard lock(m_mutex);
        committed.swap(m_committed);
    }
    // Swapping under the lock keeps it held only briefly. The max keeps onDisk from moving
    // backwards.
    for (const auto& [recording, rows] : committed) {
        if (!m_recordings.contains(recording))
            startFromJournal(recording);
        Recording& known = m_recordings[recording];
        known.onDisk = std::max(known.onDisk, rows);
    }
}

// A recording first heard of: a new one starts at its first row, one the window took up again
// where the broker left it; one made while publishing was off stays unpublished.
void JournalPublisher::Worker::startFromJournal(int64_t recording)
{
    // With defaults, a recording the journal does not know, or one whose lookup failed, is sent
    // from row 0. A kept recording with published count p starts at p, and the caller then raises
    // onDisk to the committed rows. One with no published value gets sent = false.
    Recording known;
    if (m_database || openJournal()) {
        try {
            if (const std::optional<JournalRecording> kept = m_database->recording(recording)) {
                known.published = known.next = known.onDisk = kept->published.value_or(0);
                known.sent = kept->published.has_value();
            }
        } catch (const JournalError&) {
            m_database.reset();
        }
    }
    m_recordings[recording] = known;
}

void JournalPublisher::Worker::connect()
{
    // Clears the previous connection's loss before a new one begins.
    m_connectionLost = false;
    m_failure.reset();
    m_connection = std::make_unique<MqttConnection>(
        m_settings, m_statusTopic,
        MqttConnection::Events{
            .connected =
                [this] {
                    m_connected = true;
                    m_retryDelay = kFirstRetry;
                    m_toldFailure.clear();
                    // A retained "online" status goes out on each connect, before any reading.
                    m_connection->publish(m_statusTopic, "online", true);
                    const int64_t count = waiting();
                    tell(count > 0 ? QStringLiteral("MQTT: connected to %1; %2 to send.").arg(brokerName(), readingsText(count))
                                   : QStringLiteral("MQTT: connected to %1.").arg(brokerName()));
                },
            .lost = [this](const MqttConnection::Failure& failure) { lost(failure); },
            .acknowledged =
                [this](int mid, bool accepted) {
                    // The offline acknowledgement is noted before the accepted check, so finish
                    // stops waiting even if it was refused.
                    if (mid == m_offlineMid)
                        m_offlineAcknowledged = true;
                    // A refused reading is treated as a permanent failure, so the retry delay
                    // grows toward the longer limit.
                    if (!accepted)
                        return lost({QStringLiteral("the broker refused a reading (publishing to %1 is not allowed)")
                                         .arg(QString::fromUtf8(m_readingTopic)),
                                     true});
                    m_acknowledged.acknowledged(mid);
                },
        });
    // A failure at begin goes through lost, and the connection is dropped after the next wait.
    if (const std::optional<MqttConnection::Failure> failure = m_connection->begin())
        lost(*failure);
}

void JournalPublisher::Worker::publishWaiting()
{
    if (!m_database && !openJournal())
        return;
    for (auto& entry : m_recordings) {
        const int64_t id = entry.first;
        Recording& recording = entry.second;
        // Stops when the window of 100 unacknowledged messages is full, the connection goes, or
        // every committed row has been sent.
        while (recording.sent && m_connected && !m_connectionLost && recording.next < recording.onDisk
               && m_acknowledged.inFlight() < kWindow) {
            const int64_t from = recording.next;
            const int64_t count =
                std::min<int64_t>({recording.onDisk - from, kReadBatch, int64_t(kWindow - m_acknowledged.inFlight())});
            try {
                m_database->forEachRowFrom(id, from, count, [&](int64_t seq, const JournalRow& row) {
                    const int mid = m_connection->publish(m_readingTopic, readingPayload(id, seq, row), false);
                    // A negative mid means the row did not go out: it is not tracked, and next is
                    // not moved for it.
                    if (mid < 0)
                        return;
                    m_acknowledged.sent(mid, id, seq);
                    recording.next = seq + 1;
                });
            } catch (const JournalError& error) {
                // The journal was set aside or is failing: read it afresh on the next round.
                m_database.reset();
                tell(QStringLiteral("MQTT: cannot read the journal to publish it: %1").arg(QString::fromUtf8(error.what())));
                return;
            }
            // Nothing went out: the connection says why when it is serviced.
            if (recording.next == from)
                return;
        }
    }
}

void JournalPublisher::Worker::handOverAcknowledged()
{
    // Rescheduled on every call, including calls from lost, dropConnection and finish.
    m_nextMark = Clock::now() + kMarkEvery;
    for (const auto& [id, rows] : m_acknowledged.takeMoved()) {
        Recording& recording = m_recordings[id];
        recording.published = std::max(recording.published, rows);
        // markPublished is called from the worker's thread, with a count that never goes down.
        m_owner.m_journal.markPublished(id, recording.published);
    }
    // Done with, unless the journal may still add to it: only the newest recording can grow.
    for (auto it = m_recordings.begin(); it != m_recordings.end();) {
        // The map is ordered by id, so the newest is the highest id, and it is always kept.
        const bool newest = std::next(it) == m_recordings.end();
        if (!newest && it->second.published >= it->second.onDisk)
            it = m_recordings.erase(it);
        else
            ++it;
    }
}

void JournalPublisher::Worker::lost(const MqttConnection::Failure& failure)
{
    // What the broker acknowledged so far no longer waits, however recently it came.
    handOverAcknowledged();
    m_connectionLost = true;
    const bool wasConnected = m_connected;
    m_connected = false;
    const int64_t count = waiting();
    // For example, a 500 ms delay reads "0.5".
    const QString delay = QString::number(double(m_retryDelay.count()) / 1000.0);
    if (wasConnected) {
        tell(QStringLiteral("MQTT: the broker at %1 went away (%2); %3, trying again in %4 s.")
                 .arg(brokerName(), failure.reason, readingsWaitText(count), delay));
    } else if (failure.reason != m_toldFailure) {
        tell(QStringLiteral("MQTT: cannot publish to %1 (%2); %3, trying again in %4 s%5.")
                 .arg(brokerName(), failure.reason, readingsWaitText(count), delay,
                      failure.permanent ? QStringLiteral(", and less often until the settings are mended")
                                        : QString()));
    }
    m_toldFailure = failure.reason;
    m_nextTry = Clock::now() + m_retryDelay;
    // For example, a permanent failure at 30 s doubles to 60 s, then stops at 120 s.
    m_retryDelay = std::min(m_retryDelay * 2, failure.permanent ? kLastRetry * 4 : kLastRetry);
}

void JournalPublisher::Worker::dropConnection()
{
    // Not from within the connection's own call: it may still be on the stack then.
    m_connection.reset();
    m_connectionLost = false;
    m_connected = false;
    // Rewinding next to published makes every unacknowledged row go out again on the next
    // connection. Counts are handed over first, so published is as current as it can be before the
    // rewind.
    m_acknowledged.forgetInFlight();
    handOverAcknowledged();
    for (auto& [id, recording] : m_recordings)
        recording.next = recording.published;
}

int64_t JournalPublisher::Worker::waiting() const
{
    int64_t count = 0;
    for (const auto& [id, recording] : m_recordings)
        count += recording.sent ? recording.onDisk - recording.published : 0;
    return count;
}

void JournalPublisher::Worker::waitForWork(Clock::time_point until)
{
    // Poll ignores an entry with fd -1, and only the first entry is passed when there is no
    // socket.
    pollfd watched[2] = {{m_wake, POLLIN, 0}, {-1, 0, 0}};
    const int socket = m_connection ? m_connection->socket() : -1;
    if (socket >= 0)
        watched[1] = {socket, short(POLLIN | (m_connection->wantsWrite() ? POLLOUT : 0)), 0};
    const auto left = std::chrono::ceil<milliseconds>(until - Clock::now()).count();
    // Rounding up keeps the wait from ending just short of until. The wait is clamped to between 0
    // and 60 s, and a time of max means waiting with no limit.
    const int timeout = until == Clock::time_point::max() ? -1 : int(std::clamp<int64_t>(left, 0, 60'000));
    ::poll(watched, socket >= 0 ? 2 : 1, timeout);
    if (watched[0].revents & POLLIN) {
        uint64_t count = 0;
        // Reading empties the counter, so the next poll blocks again.
        [[maybe_unused]] const ssize_t got = ::read(m_wake, &count, sizeof count);
    }
    // The connection is serviced only while it is live; its callbacks may set m_connectionLost
    // during service.
    if (m_connection && !m_connectionLost) {
        const short ready = watched[1].revents;
        m_connection->service(ready & (POLLIN | POLLERR | POLLHUP), ready & POLLOUT);
    }
}

void JournalPublisher::Worker::finish()
{
    if (m_connected && !m_connectionLost) {
        // Waits up to 1 s for the broker to acknowledge the retained "offline" status, then
        // disconnects.
        m_offlineMid = m_connection->publish(m_statusTopic, "offline", true);
        const Clock::time_point until = Clock::now() + milliseconds(1000);
        while (m_offlineMid >= 0 && !m_offlineAcknowledged && !m_connectionLost && Clock::now() < until)
            waitForWork(until);
        if (!m_connectionLost)
            m_connection->disconnect();
    }
    // The last handover lets acknowledgements that came during the grace period reach the journal.
    handOverAcknowledged();
    m_connection.reset();
}
