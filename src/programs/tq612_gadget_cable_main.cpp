// The simulated thermometer's cable as a real USB device: a configfs HID gadget with the cable's
// identity and report layout, served until SIGTERM or SIGINT. For a machine whose kernel has a
// USB device controller, such as dummy_hcd in the kernel test lane.
//
// Options: --serial-number TEXT (none by default, as the real cable), --udc NAME (the controller
// under /sys/class/udc; by default the first free one, so that several cables can be plugged in
// at once) and --room-temperature CELSIUS (where the thermometer's reading wanders, so that the
// readings of two cables can be told apart).
//
// Prints "ready <gadget folder> <controller>" once the device is bound, then one line per report
// the host sends: "feature" or "output" and its bytes in hex, report ID first, and "frames N"
// whenever the thermometer has begun another reading frame (live or stored), N counting them.
#include "sim/SimulatedHidBackend.h"
#include "sim/UsbGadget.h"
#include "sim/UsbGadgetCable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <unistd.h>

namespace {

std::atomic<bool> g_stop{false};

void requestStop(int)
{
    g_stop = true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serialNumber(QStringLiteral("serial-number"), QStringLiteral("The cable's serial number."),
                                          QStringLiteral("TEXT"));
    const QCommandLineOption udc(QStringLiteral("udc"), QStringLiteral("The USB device controller to plug into."),
                                 QStringLiteral("NAME"));
    const QCommandLineOption roomTemperature(QStringLiteral("room-temperature"),
                                             QStringLiteral("Where the reading wanders, in Celsius."),
                                             QStringLiteral("CELSIUS"));
    parser.addOptions({serialNumber, udc, roomTemperature});
    parser.addHelpOption();
    parser.process(app);
    SimulatedCable::Options options;
    if (parser.isSet(roomTemperature)) {
        bool number = false;
        options.thermometer.roomTemperature = parser.value(roomTemperature).toDouble(&number);
        if (!number) {
            std::fprintf(stderr, "tq612-gadget-cable: --room-temperature takes a number of degrees Celsius\n");
            return 2;
        }
    }

    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    // The function keeps only the latest unread report from the host: read it before the next.
    sched_param priority{};
    priority.sched_priority = 10;
    sched_setscheduler(0, SCHED_FIFO, &priority);

    const HidReportLengths lengths = SimulatedCable(options).reportLengths();
    try {
        // A gadget's configfs folder is its own: one per process, so that cables can run side by side.
        const UsbGadget gadget("tq612-cable-" + QByteArray::number(QCoreApplication::applicationPid()),
                               {SimulatedHidBackend::kCableVendorId, SimulatedHidBackend::kCableProductId, 0x0100,
                                "USB to Serial", parser.value(serialNumber).toUtf8()},
                               {UsbGadgetCable::reportDescriptor(lengths), uint16_t(lengths.input - 1)},
                               parser.value(udc).toUtf8());
        const int fd = ::open(QFile::encodeName(gadget.functionFile()).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot open " + gadget.functionFile().toStdString());
        std::printf("ready %s %s\n", qPrintable(gadget.folder()), gadget.controller().constData());
        std::fflush(stdout);
        UsbGadgetCable cable(fd, options, [](const UsbGadgetCable::Received& report) {
            std::printf("%s %s\n", report.kind == UsbGadgetCable::Received::Feature ? "feature" : "output",
                        report.bytes.toHex(' ').constData());
            std::fflush(stdout);
        }, [](int64_t frames) {
            std::printf("frames %lld\n", static_cast<long long>(frames));
            std::fflush(stdout);
        });
        cable.serve(g_stop);
        std::fprintf(stderr, "tq612-gadget-cable: %lld input reports collected, %lld ms of line time lost\n",
                     static_cast<long long>(cable.reportsSent()), static_cast<long long>(cable.lineTimeLostUs() / 1000));
        ::close(fd);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tq612-gadget-cable: %s\n", error.what());
        return 1;
    }
    return 0;
}
