#pragma once

#include "headless/ConsoleStatus.h"
#include "headless/HeadlessPanels.h"
#include "headless/ReadingOutput.h"
#include "headless/RecordOptions.h"
#include "headless/RecorderMessages.h"
#include "publish/MqttSettings.h"
#include "serial/ComPortPaths.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>
#include <optional>

class HidBackend;
class MeasurementSession;
class QTimer;
struct JournalRow;

// Records without a window: one session bound to one instrument, its readings into the journal
// and, line by line, into the output. Runs until stop() (SIGINT, SIGTERM), the duration or the
// count, or the end of a download; a cable pulled or a meter fallen silent is waited for and
// the recording goes on when it is back, unless the options say to stop then.
class HeadlessRecorder : public QObject {
    Q_OBJECT
public:
    // How the recorder ends, as the process's exit status.
    enum ExitStatus { Done = 0, Failed = 1, Unplugged = 3 };

    struct Setup {
        RecordOptions options;
        std::shared_ptr<HidBackend> hidBackend;  // null: the platform's
        ComPortPaths comPorts;                    // where COM1 ... COM4 are, unless the device is a tty
        QString journalFolder;                    // empty: nothing kept
        std::optional<MqttSettings> mqtt;         // where the readings are published; none: nowhere
    };

    HeadlessRecorder(Setup setup, ConsoleStatus& status, QObject* parent = nullptr);
    ~HeadlessRecorder() override;

    // Connects and starts recording; finished() follows at once when the instrument cannot be had.
    void start();
    // Sends the thermometer Stop, keeps everything recorded and finishes with `status`.
    void stop(ExitStatus status = Done);

    MeasurementSession& session() const { return *m_session; }
    int64_t recorded() const { return m_recorded; }

signals:
    void finished(int exitStatus);

private:
    void startCable();
    void startSerialPort();
    // Opens the output and starts the clocks, once the instrument is ours; false when the
    // output cannot be had (finished then).
    bool startRecording();
    void record(const JournalRow& row);
    void connectionLost();
    void tryReconnect();
    void showProgress(const JournalRow& row);
    void fail(const QString& text);

    RecordOptions m_options;
    std::optional<MqttSettings> m_mqtt;
    ConsoleStatus& m_status;
    RecorderMessages m_messages;
    HeadlessPanels m_panels;
    std::unique_ptr<ReadingOutput> m_output;
    std::unique_ptr<MeasurementSession> m_session;
    QTimer* m_durationTimer = nullptr;
    QTimer* m_samplingTimer = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    QElapsedTimer m_elapsed;
    QString m_deviceName;
    int64_t m_recorded = 0;
    qint64 m_progressShownAt = -1;
    bool m_waiting = false;
    bool m_finished = false;
};
