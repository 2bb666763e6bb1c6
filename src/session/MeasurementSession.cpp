/*
 * Builds and owns one measuring session: the table, the recorder, the reading pipeline, the USB
 * cable connection, the serial driver and link, and, when a journal folder is given, the journal
 * and later a publisher. Each recorded row comes back through rowRecorded, which passes it to the
 * readingRecorded signal and to the journal. At start, offerRestore can refill the table from a
 * journal recording that was left unsaved. Publishing needs the journal, and the destructor
 * deletes the publisher before the journal it reads.
 */
#include "session/MeasurementSession.h"

#include "base/LocaleTexts.h"
#include "base/ErrorReport.h"
#include "base/UserMessages.h"
#include "link/CableConnection.h"
#include "link/HidBackend.h"
#include "link/HidDeviceController.h"
#include "session/ReadingPipeline.h"
#include "record/MeasurementTable.h"
#include "journal/RecordingJournal.h"
#include "publish/JournalPublisher.h"
#include "serial/SerialDriver.h"
#include "serial/SerialLink.h"

#include <QDateTime>
#include <QLocale>
#include <QMetaMethod>
#include <QTimer>

#include <vector>

namespace {

// Counts all the rows when none of them was saved; otherwise says how many were not, since
// the rest are already in a file.
QString restoreQuestion(const JournalRecording& recording)
{
    // Start and end times use the system locale's short format.
    const QLocale locale = QLocale::system();
    const QString head = QStringLiteral("The last recording (%1 readings, from %2 to %3) ")
                             .arg(recording.rows)
                             .arg(locale.toString(recording.first, QLocale::ShortFormat),
                                  locale.toString(recording.last, QLocale::ShortFormat));
    // With no saved rows, the whole recording counts as unsaved.
    if (recording.savedRows == 0)
        return head + QStringLiteral("was not saved. Restore it?");
    // For example, 120 rows with 100 saved gives "its last 20 readings were not saved".
    const int64_t unsaved = recording.rows - recording.savedRows;
    const QString lost = unsaved == 1 ? QStringLiteral("its last reading was")
                                      : QStringLiteral("its last %1 readings were").arg(unsaved);
    return head + QStringLiteral("was saved only in part: %1 not saved. Restore it?").arg(lost);
}

}  // namespace

MeasurementSession::MeasurementSession(const SessionPorts& ports, std::shared_ptr<HidBackend> hidBackend,
                                       ComPortPaths comPorts, const QString& journalFolder, QObject* parent,
                                       const JournalSource& journalSource)
    : QObject(parent), m_ports(ports)
{
    setObjectName(QStringLiteral("MeasurementSession"));
    m_table = new MeasurementTable(this);
    m_table->setObjectName(QStringLiteral("cds1"));
    // The session itself serves as the recorder's host.
    RecorderHost& host = *this;
    m_recorder = std::make_unique<Recorder>(*m_table, m_pager, m_ports.recording, host, m_ports.messages);
    // The pipeline decodes frames and hands the readings on to the recorder.
    m_readings = std::make_unique<ReadingPipeline>(m_decodeSettings, m_ports.indicator, m_ports.lcd,
                                                   m_ports.recording, *m_recorder);

    // With no backend given, the platform's own is used.
    if (!hidBackend)
        hidBackend = createPlatformHidBackend();
    m_cable = new CableConnection(std::move(hidBackend),
                                  {m_ports.connection, m_ports.deviceList, m_ports.diagnostics, *m_readings,
                                   m_ports.messages},
                                  this);
    m_cable->setObjectName(QStringLiteral("CableConnection"));
    m_readings->setOnFrameDecoded([cable = m_cable] { cable->frameDecoded(); });
    // The watchdog sleeps until its next check can change anything; a failure of what it sends
    // is reported like any handler's.
    connect(m_cable->watchdogTimer(), &QTimer::timeout, this, [this] {
        // A failure is caught here and shown to the user, so it does not leave the timer's slot.
        try {
            m_cable->checkWatchdog();
        } catch (const std::exception& error) {
            ErrorReport::show(m_ports.messages, error);
        }
    });
    UserMessages& messages = m_ports.messages;
    m_cable->controller()->SetOnHandlerFailure([&messages](const QString& failure) { ErrorReport::show(messages, failure); });

    m_serialPort = new TSerialPortDriver(this, std::move(comPorts));
    m_serialPort->setObjectName(QStringLiteral("COMM2"));
    // The serial driver starts on COM1 at 2400 baud; which tty COM1 is depends on comPorts.
    m_serialPort->SetComPort(pnCOM1);
    m_serialPort->SetComPortSpeed(br2400);
    m_serialPort->SetOnHandlerFailure([&messages](const QString& failure) { ErrorReport::show(messages, failure); });
    m_serialLink = std::make_unique<SerialLink>(
        *m_serialPort, SerialLinkPorts{m_ports.serialPanel, m_ports.serialMenu, *m_readings, m_ports.messages});

    // This runs after the recorder exists, since it sets the recorder's start time.
    startMeasurementState();

    // Without a journal folder there is no journal, and each journal-dependent method below does
    // nothing or returns 0.
    if (!journalFolder.isEmpty()) {
        m_journal = new RecordingJournal(journalFolder, journalSource, this);
        connect(m_journal, &RecordingJournal::failed, this,
                [&messages](const QString& reason) { messages.tell(reason, MessageTone::Warning); });
        connect(m_journal, &RecordingJournal::recovered, this,
                [&messages](const QString& text) { messages.tell(text, MessageTone::Information); });
    }
}

MeasurementSession::~MeasurementSession()
{
    // The publisher was built on *m_journal, so it is deleted before the journal.
    delete m_cable;
    // Everything recorded reaches the disk before the program goes, and what the broker can
    // still take in a moment reaches it.
    delete m_publisher;
    delete m_journal;
}

JournalPublisher* MeasurementSession::startPublishing(const MqttSettings& settings, const QString& device,
                                                      JournalOrigin origin)
{
    // Without a journal this returns null; a second call returns the publisher already made.
    if (!m_journal || m_publisher)
        return m_publisher;
    // The journal is switched to publishing before the publisher that reads from it is built.
    m_journal->setPublishing(true);
    m_publisher = new JournalPublisher(settings, *m_journal, device, origin, this);
    FrameDiagnostics& history = m_ports.diagnostics;
    connect(m_publisher, &JournalPublisher::told, this,
            [&history](const QString& message) { history.addHistoryLine(message.toUtf8()); });
    return m_publisher;
}

void MeasurementSession::startMeasurementState()
{
    m_decodeSettings.DecimalText = LocaleTexts::decimalSeparator(QLocale::system());
    m_recorder->setStartTime(LocaleTexts::toDayCount(QDateTime::currentDateTime()));
    m_pager.SetYMaximum(100.0);
    m_pager.SetYMinimum(-50.0);
}

void MeasurementSession::decodeFrameText()
{
    m_readings->decodeFrame(m_readings->frameText());
}

void MeasurementSession::startNewRecording()
{
    m_recorder->startNewRecording();
}

bool MeasurementSession::recallTicked() const
{
    return m_ports.startTime.recallTicked();
}

QTime MeasurementSession::currentTimeOfDay() const
{
    return QTime::currentTime();
}

void MeasurementSession::setPageLabel(int32_t page)
{
    emit pageShown(page);
}


void MeasurementSession::runSave()
{
    emit saveAsked();
}

void MeasurementSession::rowRecorded(const RecordedRow& row)
{
    // When no one listens and there is no journal, no reading is built at all.
    const bool listened = isSignalConnected(QMetaMethod::fromSignal(&MeasurementSession::readingRecorded));
    if (!m_journal && !listened)
        return;
    // Only what the row already holds and the clock: the journal's writer thread works out the
    // rest, so the window's GUI thread pays for no decimal and no date and time.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    JournalReading reading{
        .no = row.no,
        .time = row.time,
        .valueText = row.value,
        .unitText = row.unit,
        .reading = row.reading,
        .takenAtMs = ms,
        .utcOffset = utcOffsetAt(ms),
    };
    // The signal goes first, because append takes the reading by move.
    if (listened)
        emit readingRecorded(reading.row());
    if (m_journal)
        m_journal->append(std::move(reading));
}

int MeasurementSession::utcOffsetAt(qint64 ms)
{
    // Working out the local offset from UTC costs microseconds; it can only change on a whole
    // minute, so it is worked out once a minute.
    if (ms / 60000 != m_offsetMinute) {
        m_offsetMinute = ms / 60000;
        m_utcOffset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
    }
    return m_utcOffset;
}

void MeasurementSession::recordingEmptied()
{
    // An emptied table begins a new journal recording.
    if (m_journal)
        m_journal->startNewRecording();
}

int64_t MeasurementSession::savePoint() const
{
    return m_journal ? m_journal->savePoint() : 0;
}

void MeasurementSession::tableSaved(int64_t savePoint)
{
    if (m_journal)
        m_journal->markSaved(savePoint);
}

int64_t MeasurementSession::unkeptRows() const
{
    return m_journal ? m_journal->unkeptRows() : 0;
}

void MeasurementSession::offerRestore(const RestoreProgress& progress)
{
    if (!m_journal)
        return;
    const std::optional<JournalRecording> unsaved = m_journal->unsavedRecording();
    if (!unsaved)
        return;
    // Any answer other than Yes declines the recording.
    if (m_ports.messages.askInBox(restoreQuestion(*unsaved), QStringLiteral("Tarvion TQ-612"), MessageChoices::YesNo,
                                  MessageTone::Question)
        != MessageAnswer::Yes) {
        m_journal->decline(unsaved->id);
        return;
    }
    QString failure;
    const bool restored = restoreRows(*unsaved, progress, &failure);
    // The progress display closes whether or not the restore worked.
    if (progress.close)
        progress.close();
    if (!restored) {
        // On failure, the recording stays in the journal to be offered again.
        m_journal->leaveOffered(unsaved->id);
        m_ports.messages.tell(QStringLiteral("The last recording could not be restored: %1. It stays in the journal "
                                             "and is offered again at the next start.")
                                  .arg(failure),
                              MessageTone::Warning);
        return;
    }
    // The journal adopts the recording only once its rows are in the table; the record limit is
    // then checked with the restored rows counted.
    m_journal->adopt(*unsaved);
    m_recorder->checkRecordLimit();
}

bool MeasurementSession::restoreRows(const JournalRecording& recording, const RestoreProgress& progress,
                                     QString* failure)
{
    // The row count before the restore, so a failure removes only the rows added here.
    const int first = m_table->rowCount();
    std::optional<int32_t> lastNo;
    int32_t restored = 0;
    // Plotted only once every row is back, so a restore that fails leaves the chart as it was.
    std::vector<float> readings;
    readings.reserve(size_t(recording.rows));
    bool whole = false;
    {
        // The grid hears of a block of rows at once, and the window gets its turn between blocks.
        std::optional<MeasurementTable::AppendBatch> batch;
        whole = m_journal->readTableRows(
            recording.id,
            [&](std::optional<int32_t> no, QByteArrayView time, QByteArrayView value, QByteArrayView unit,
                float reading) {
                // A batch opens on the first row of each block.
                if (!batch)
                    batch.emplace(*m_table);
                m_table->appendRow(no, time, value, unit);
                readings.push_back(reading);
                lastNo = no;
                // Every kRestoreBlockRows-th row closes its batch, and the next row opens a new
                // one. The last, partial batch closes as the optional leaves the inner scope.
                if (++restored % kRestoreBlockRows == 0) {
                    batch.reset();
                    if (progress.step)
                        progress.step(restored, recording.rows);
                }
            },
            failure);
    }
    if (!whole) {
        // Only the rows taken out again: emptying the table would end the journal's recording too.
        m_table->removeRowsFrom(first);
        return false;
    }
    // The recorder gets the readings and the last number only once every row is back.
    m_recorder->takeRestoredRows(readings, lastNo);
    return true;
}
