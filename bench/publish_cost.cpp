// What publishing to an MQTT broker costs, against Debian's broker on a loopback port:
//
// 1. Throughput: a recording of N readings already in the journal, none of it published, and the
//    time until the broker has acknowledged all of them, as the journal counts it.
// 2. The cost on the thread that records (the window's GUI thread, the recorder's main thread):
//    its CPU time handing N readings to the journal with the publisher on against off, the
//    median of several rounds each. The publisher reads what the journal committed on a thread
//    of its own, so the recording thread should do the same work either way.
//
//   build/bench/publish_cost [readings, default 100000] [rounds, default 5]
#include "publish/MosquittoBroker.h"

#include "journal/JournalDatabase.h"
#include "journal/RecordingJournal.h"
#include "publish/JournalPublisher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

MqttSettings brokerAt(int port)
{
    return loopbackBroker(port, QStringLiteral("tq612-publish-cost"));
}

JournalReading readingNumber(int32_t no)
{
    return {no, "12:00:00", " 21.5", "#", 21.5f, QDateTime::currentMSecsSinceEpoch(), 3600};
}

int64_t publishedRows(const QString& journalPath)
{
    JournalDatabase journal(journalPath, JournalDatabase::Access::ReadOnly);
    const std::vector<JournalRecording> recordings = journal.recordings();
    return recordings.empty() ? 0 : recordings.front().published.value_or(0);
}

// Seconds until the broker acknowledged every one of `readings` waiting in the journal.
double secondsToPublish(int port, int readings)
{
    QTemporaryDir folder;
    RecordingJournal journal(folder.path(), {QStringLiteral("usb:1-1"), JournalOrigin::Recorder, true});
    for (int32_t no = 1; no <= readings; ++no)
        journal.append(readingNumber(no));
    journal.flush();
    QElapsedTimer clock;
    clock.start();
    JournalPublisher publisher(brokerAt(port), journal, QStringLiteral("usb:1-1"), JournalOrigin::Recorder);
    while (publishedRows(journal.path()) < readings) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

double threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// CPU microseconds the recording thread spends handing `readings` to the journal.
double handOverMicroseconds(int port, int readings, bool publishing)
{
    QTemporaryDir folder;
    RecordingJournal journal(folder.path(), {QStringLiteral("usb:1-1"), JournalOrigin::Recorder, publishing});
    std::unique_ptr<JournalPublisher> publisher;
    if (publishing)
        publisher = std::make_unique<JournalPublisher>(brokerAt(port), journal, QStringLiteral("usb:1-1"),
                                                       JournalOrigin::Recorder);
    // A pause now and then, as between readings, lets the threads beside work as they would;
    // the thread's CPU time leaves the pauses out.
    const double before = threadCpuMicroseconds();
    for (int32_t no = 1; no <= readings; ++no) {
        journal.append(readingNumber(no));
        if (no % 1000 == 0)
            QThread::usleep(500);
    }
    const double spent = threadCpuMicroseconds() - before;
    journal.flush();
    return spent;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int readings = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    MosquittoBroker broker;

    const double seconds = secondsToPublish(broker.port(), readings);
    std::printf("published %d readings in %.2f s\n", readings, seconds);

    std::vector<double> off;
    std::vector<double> on;
    for (int round = 0; round < rounds; ++round) {
        off.push_back(handOverMicroseconds(broker.port(), readings / 10, false));
        on.push_back(handOverMicroseconds(broker.port(), readings / 10, true));
    }
    std::printf("hand-over per reading: %.3f us off, %.3f us on\n", median(off) / (readings / 10),
                median(on) / (readings / 10));
    std::printf("publish throughput: %.0f readings/s\n", readings / seconds);
    std::printf("publish cost on the GUI thread: %.2f x\n", median(on) / median(off));
    return 0;
}
