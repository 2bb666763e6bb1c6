#pragma once

#include "journal/JournalSource.h"
#include "publish/MqttSettings.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class RecordingJournal;

// Sends every reading the journal keeps of this program's recordings to the MQTT broker, from a
// thread of its own: the journal is the outbox. It is told of each commit, reads what was
// committed back from the journal, publishes it with QoS 1 and hands the journal how far the
// broker acknowledged, so that after an outage, a crash or a restart it goes on from there:
// every reading reaches the broker at least once, in order. The thread that records never waits
// on it. While connected, <prefix>/<device>/status holds "online"; "offline" after a clean
// stop, and as the broker's last will when the program dies.
class JournalPublisher : public QObject {
    Q_OBJECT

public:
    // Publishes the recordings of `journal` made with publishing on for `device` by a program
    // of `origin`, those an earlier run left unpublished first. The journal must outlive it.
    JournalPublisher(const MqttSettings& settings, RecordingJournal& journal, const QString& device,
                     JournalOrigin origin, QObject* parent = nullptr);
    // Sends what it still can for a moment, says "offline", and keeps how far the broker got.
    ~JournalPublisher() override;

    static QByteArray statusTopic(const MqttSettings& settings, const QString& device);
    static QByteArray readingTopic(const MqttSettings& settings, const QString& device);

signals:
    // The broker connected or went away, in words for the diagnostic history or standard error.
    void told(const QString& message);

private:
    class Worker;

    void committed(int64_t recording, int64_t rows);

    RecordingJournal& m_journal;
    std::unique_ptr<Worker> m_worker;
    std::thread m_thread;
};
