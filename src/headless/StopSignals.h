#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT and SIGTERM as a Qt signal on the thread that made it, so the recorder stops between
// two events instead of in the middle of one. Make it before any thread starts: the two signals
// are blocked for the whole process and read from a signalfd. SIGPIPE is ignored, so a reader
// that goes away shows as a failed write.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // Only once there is an event loop to tell it.
    void watch();

signals:
    void stopRequested(int signalNumber);

private:
    void readSignal();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
