// What the recorder without a window costs, as `tq612 --record` runs it: a QCoreApplication, the
// simulated cable through the real HID layer, the journal in a folder of its own and every
// reading written to a file.
//
// 1. CPU at the real pace (a report every 10 ms, a frame every 500 ms): the process's CPU time
//    over the span, as a share of one core. The simulated cable makes its reports inside the
//    reader thread's reads, so the figure is an upper bound of the recorder's own.
// 2. Resident memory after 10^5 readings recorded as fast as the simulated line allows.
//
//   build/bench/headless_cost [seconds at real pace, default 30] [readings, default 100000]
#include "headless/ConsoleStatus.h"
#include "headless/HeadlessRecorder.h"
#include "sim/SimulatedHidBackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int64_t residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Records until the recorder finishes; the number of readings recorded.
int64_t record(SimulatedHidBackend::Pacing pacing, RecordOptions options, const QString& folder)
{
    auto bus = std::make_shared<SimulatedHidBackend>(SimulatedHidBackend::Options{pacing, 1.0});
    bus->plugCable();
    ConsoleStatus status(QStringLiteral("headless_cost"), stderr, false);
    HeadlessRecorder recorder({options, bus, {}, folder}, status);
    QObject::connect(&recorder, &HeadlessRecorder::finished, QCoreApplication::instance(), &QCoreApplication::exit);
    recorder.start();
    QCoreApplication::exec();
    return recorder.recorded();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    const int64_t readings = argc > 2 ? std::atoll(argv[2]) : 100000;
    QTemporaryDir folder;

    RecordOptions options;
    options.repeat = true;
    options.output = folder.filePath(QStringLiteral("real-pace.csv"));
    options.duration = std::chrono::milliseconds(int64_t(seconds * 1000));
    const double cpuBefore = cpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    const int64_t paced = record(SimulatedHidBackend::Pacing::RealTime, options, folder.filePath(QStringLiteral("paced")));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("readings at real pace: %lld in %.1f s\n", static_cast<long long>(paced), wall);
    std::printf("headless cpu at real pace: %.2f %%\n", 100.0 * (cpuSeconds() - cpuBefore) / wall);

    options.duration.reset();
    options.count = readings;
    options.output = folder.filePath(QStringLiteral("fast.csv"));
    const int64_t fast = record(SimulatedHidBackend::Pacing::Fast, options, folder.filePath(QStringLiteral("fast")));
    std::printf("headless resident memory: %.1f MB after %lld readings\n", double(residentKiB()) / 1024.0,
                static_cast<long long>(fast));
    return 0;
}
