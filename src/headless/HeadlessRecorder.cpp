#include "headless/HeadlessRecorder.h"

#include "base/ProgramError.h"
#include "journal/JournalDatabase.h"
#include "journal/RecordingCsv.h"
#include "journal/RecordingJournal.h"
#include "link/CableConnection.h"
#include "link/DeviceChoice.h"
#include "link/HidDevice.h"
#include "publish/JournalPublisher.h"
#include "serial/SerialDriver.h"
#include "serial/SerialLink.h"
#include "session/MeasurementSession.h"

#include <QTimer>

#include <limits>

namespace {

// How often a recorder that lost its instrument tries to take it up again when no device
// change says it is back (a meter switched off and on again behind a cable still plugged in).
constexpr int kReconnectMs = 5000;
// How often the progress line on a terminal may change.
constexpr qint64 kProgressMs = 250;

// Where the recorder finds COM1: the serial port the user named, or where it always is.
ComPortPaths serialPortsFor(const RecordOptions& options, ComPortPaths others)
{
    QString error;
    const std::optional<DeviceChoice> choice = DeviceChoice::parse(options.device, error);
    return choice && choice->isSerialPort() ? firstPortAt(choice->serialPortPath(), std::move(others)) : others;
}

QString elapsedText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

HeadlessRecorder::HeadlessRecorder(Setup setup, ConsoleStatus& status, QObject* parent)
    : QObject(parent),
      m_options(setup.options),
      m_mqtt(std::move(setup.mqtt)),
      m_status(status),
      m_messages(status),
      m_panels(setup.options)
{
    ComPortPaths comPorts = serialPortsFor(m_options, setup.comPorts ? setup.comPorts : ComPortPaths(onBoardComPortPath));
    m_session = std::make_unique<MeasurementSession>(m_panels.ports(m_messages), std::move(setup.hidBackend),
                                                     std::move(comPorts), setup.journalFolder);
    // A recorder left alone for months must not stop at the window's record limit: the journal
    // and the output keep everything, and nobody is there to save a table.
    m_session->recorder().setLimit(std::numeric_limits<int32_t>::max());
    connect(m_session.get(), &MeasurementSession::readingRecorded, this, &HeadlessRecorder::record);

    m_panels.onConnectionLost = [this] { connectionLost(); };
    m_panels.onDeviceChosen = [this] {
        if (m_waiting)
            QTimer::singleShot(0, this, &HeadlessRecorder::tryReconnect);
    };
    m_panels.onDownloadEnd = [this] { QTimer::singleShot(0, this, [this] { stop(Done); }); };

    m_durationTimer = new QTimer(this);
    m_durationTimer->setSingleShot(true);
    connect(m_durationTimer, &QTimer::timeout, this, [this] { stop(Done); });
    // The sampling interval counts down in whole seconds, as the window's record timer does.
    m_samplingTimer = new QTimer(this);
    m_samplingTimer->setInterval(1000);
    connect(m_samplingTimer, &QTimer::timeout, this, [this] { m_session->recorder().tickSamplingTimer(); });
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setInterval(kReconnectMs);
    connect(m_reconnectTimer, &QTimer::timeout, this, &HeadlessRecorder::tryReconnect);
}

HeadlessRecorder::~HeadlessRecorder() = default;

void HeadlessRecorder::start()
{
    QString error;
    const std::optional<DeviceChoice> choice =
        m_options.device.isEmpty() ? std::nullopt : DeviceChoice::parse(m_options.device, error);
    if (choice && choice->isSerialPort())
        return startSerialPort();
    if (choice)
        m_session->cable().chooseDevice(choice);
    startCable();
}

void HeadlessRecorder::startCable()
{
    CableConnection& cable = m_session->cable();
    const THidDevice* device = m_panels.selectedDeviceRow() >= 0 ? cable.currentDevice() : nullptr;
    if (!device) {
        return fail(m_options.device.isEmpty()
                        ? QStringLiteral("No TQ-612 cable is plugged in (see --list-devices).")
                        : QStringLiteral("No cable matches --device %1 (see --list-devices).").arg(m_options.device));
    }
    // A chosen cable is named, and waited for, as the user named it: by serial number it may come
    // back in any socket. Otherwise the recorder binds to the socket of the cable it found.
    m_deviceName = m_options.device.isEmpty() ? cable.selectedDeviceName() : m_options.device;
    if (!device->ReadWriteAccess()) {
        const QByteArray advice = device->AccessProblem();
        return fail(QStringLiteral("Cannot open %1 for reading and writing.").arg(m_deviceName)
                    + (advice.isEmpty() ? QString() : QLatin1Char(' ') + QString::fromUtf8(advice)));
    }
    // Bound to this very cable from now on: when it comes back after being pulled, it is the
    // one taken up again, whatever else was plugged in meanwhile.
    QString error;
    cable.chooseDevice(DeviceChoice::parse(m_deviceName, error));
    if (!startRecording())
        return;
    m_panels.setConnect(true);
    cable.connectOrDisconnect();
}

void HeadlessRecorder::startSerialPort()
{
    m_deviceName = m_options.device;
    m_panels.setSerialConnect(true);
    m_session->serialLink().attachReceiveHandler();
    m_session->serialLink().connectPort();
    if (!m_session->serialPort().IsPortOpen())
        return fail(QStringLiteral("Cannot open the serial port %1.").arg(m_deviceName));
    startRecording();
}

bool HeadlessRecorder::startRecording()
{
    try {
        m_output = std::make_unique<ReadingOutput>(m_options.output, m_options.format);
    } catch (const std::exception& error) {
        fail(failureText(error));
        return false;
    }
    m_status.say(QStringLiteral("%1 from %2.")
                     .arg(m_options.download ? QStringLiteral("Downloading") : QStringLiteral("Recording"),
                          m_deviceName));
    RecordingJournal* journal = m_session->journal();
    if (journal)
        journal->setSource(m_deviceName, JournalOrigin::Recorder);
    if (m_mqtt) {
        if (!journal) {
            fail(QStringLiteral("Publishing to MQTT needs the journal, which sends what the broker has not had yet."));
            return false;
        }
        JournalPublisher* publisher = m_session->startPublishing(*m_mqtt, m_deviceName, JournalOrigin::Recorder);
        connect(publisher, &JournalPublisher::told, this, [this](const QString& message) { m_status.say(message); });
    }
    m_elapsed.start();
    if (m_options.duration)
        m_durationTimer->start(*m_options.duration);
    if (m_options.intervalSeconds)
        m_samplingTimer->start();
    return true;
}

void HeadlessRecorder::record(const JournalRow& row)
{
    if (m_finished || !m_output)
        return;
    m_messages.readingArrived();
    if (m_waiting) {
        m_waiting = false;
        m_reconnectTimer->stop();
        m_status.say(QStringLiteral("%1 is back: the recording goes on.").arg(m_deviceName));
    }
    if (!m_output->write(row)) {
        if (m_output->brokenPipe())
            return stop(Done);
        return fail(m_output->error());
    }
    ++m_recorded;
    showProgress(row);
    if (m_options.count && m_recorded >= *m_options.count)
        stop(Done);
}

void HeadlessRecorder::showProgress(const JournalRow& row)
{
    if (!m_status.terminal())
        return;
    const qint64 now = m_elapsed.elapsed();
    if (m_progressShownAt >= 0 && now - m_progressShownAt < kProgressMs)
        return;
    m_progressShownAt = now;
    const QByteArray value = row.value ? RecordingCsv::number(*row.value) : row.valueText.trimmed();
    m_status.progress(QStringLiteral("%1 readings, %2, last %3 %4")
                          .arg(m_recorded)
                          .arg(elapsedText(now), QString::fromUtf8(value), QString::fromUtf8(row.unit)));
}

void HeadlessRecorder::connectionLost()
{
    if (m_finished)
        return;
    if (m_options.exitOnUnplug || m_options.download)
        return stop(Unplugged);
    if (!m_waiting)
        m_status.say(QStringLiteral("Waiting for %1 to come back.").arg(m_deviceName));
    m_waiting = true;
    m_reconnectTimer->start();
}

void HeadlessRecorder::tryReconnect()
{
    if (!m_waiting || m_finished || m_panels.connectTicked())
        return;
    const THidDevice* device = m_panels.selectedDeviceRow() >= 0 ? m_session->cable().currentDevice() : nullptr;
    if (!device || !device->ReadWriteAccess())
        return;
    m_panels.setConnect(true);
    m_session->cable().connectOrDisconnect();
}

void HeadlessRecorder::fail(const QString& text)
{
    m_status.say(text);
    stop(Failed);
}

void HeadlessRecorder::stop(ExitStatus status)
{
    if (m_finished)
        return;
    m_finished = true;
    m_durationTimer->stop();
    m_samplingTimer->stop();
    m_reconnectTimer->stop();
    if (m_panels.connectTicked()) {
        // The toggle lifted: the connect sequence sends the thermometer Stop.
        m_panels.setConnect(false);
        m_session->cable().connectOrDisconnect();
    }
    if (m_panels.serialToggleDown()) {
        m_panels.setSerialConnect(false);
        m_session->serialLink().disconnectPort();
    }
    if (RecordingJournal* journal = m_session->journal())
        journal->flush();
    m_status.endProgress();
    // Queued, so that a stop during start() still reaches an event loop that is running.
    QMetaObject::invokeMethod(this, [this, status] { emit finished(status); }, Qt::QueuedConnection);
}
