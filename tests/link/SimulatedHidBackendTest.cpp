/*
 * Tests the simulated HID bus against the hidraw behaviour it copies. Each open handle has its own
 * input report queue that fills only from its open on and holds at most 64 reports. An unplugged
 * handle yields its queued reports and then fails, and a replugged device is reachable only by
 * handles opened afterwards. The fixture plugs one device, and its helpers open it and read one
 * report without waiting.
 */
#include "LinkTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The simulated bus queues input reports as hidraw does: per open file, from the open on.
class SimulatedQueues : public SimulatedBusTest {
protected:
    // Expects the fixture's device to be the only one on the bus.
    std::shared_ptr<HidHandle> openForReading()
    {
        uint32_t error = 0;
        const std::vector<HidInterfaceInfo> devices = bus->enumerate();
        EXPECT_EQ(devices.size(), 1u);
        return bus->open(devices.at(0), HidAccess::Read, error);
    }
    QByteArray read(HidHandle& handle)
    {
        // Four bytes, the same as the first of the fixture device's report lengths.
        std::vector<uint8_t> buffer(4);
        // A timeout of 0 returns at once, so an empty queue gives a status other than Completed,
        // and read gives an empty array.
        const HidReadResult result = handle.readInputReport(buffer, 0);
        if (result.status != HidReadResult::Completed)
            return {};
        return QByteArray(reinterpret_cast<const char*>(buffer.data()), result.bytesRead);
    }

    // A member initializer, run after the base fixture has made the bus, so every test here starts
    // with this one device plugged in.
    SimulatedHidBackend::DeviceId id = bus->plugDevice({.reportLengths = {4, 0, 0}});
};

TEST_F(SimulatedQueues, EachOpenHandleGetsTheReportsSentWhileItWasOpen)
{
    // Trace: report 1 goes to no one, first then gets 2 and 3, and second, opened after 2, gets
    // only 3.
    bus->queueInputReports(id, {bytes({0, 1, 1, 1})});  // nobody listens: lost
    const auto first = openForReading();
    bus->queueInputReports(id, {bytes({0, 2, 2, 2})});
    const auto second = openForReading();
    bus->queueInputReports(id, {bytes({0, 3, 3, 3})});

    EXPECT_EQ(read(*first), bytes({0, 2, 2, 2}));
    EXPECT_EQ(read(*first), bytes({0, 3, 3, 3}));
    EXPECT_EQ(read(*first), QByteArray());
    EXPECT_EQ(read(*second), bytes({0, 3, 3, 3}));
    EXPECT_EQ(read(*second), QByteArray());
}

TEST_F(SimulatedQueues, KeepsSixtyFourUnreadReportsAndDropsNewerOnes)
{
    const auto handle = openForReading();
    std::vector<QByteArray> reports;
    // The second byte carries the index, so the reads show which reports were kept.
    for (int i = 0; i < 70; ++i)
        reports.push_back(bytes({0, i, 0, 0}));
    bus->queueInputReports(id, reports);
    // Reports 0 to 63 come back in order; 64 to 69 were dropped, so the 65th read finds nothing.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(read(*handle), bytes({0, i, 0, 0}));
    EXPECT_EQ(read(*handle), QByteArray());
}

// Unplugged, a handle still gives what was queued, then fails; plugged in again, the device is
// a new one that old handles never reach.
TEST_F(SimulatedQueues, UnpluggedHandleDrainsThenFailsAndStaysDeadAfterReplug)
{
    const auto handle = openForReading();
    bus->queueInputReports(id, {bytes({0, 1, 1, 1})});
    bus->unplug(id);
    EXPECT_EQ(read(*handle), bytes({0, 1, 1, 1}));
    // Called directly, because read turns a failure into the same empty array as an empty queue.
    std::vector<uint8_t> buffer(4);
    EXPECT_EQ(handle->readInputReport(buffer, 0).status, HidReadResult::Failed);

    bus->replug(id);
    const auto fresh = openForReading();
    bus->queueInputReports(id, {bytes({0, 2, 2, 2})});
    EXPECT_EQ(read(*fresh), bytes({0, 2, 2, 2}));
    // The old handle belongs to the device as it was before the unplug, so it keeps failing, with
    // the bus's not-attached error.
    const HidReadResult old = handle->readInputReport(buffer, 0);
    EXPECT_EQ(old.status, HidReadResult::Failed);
    EXPECT_EQ(old.error, bus->notAttachedError());
}

// A cable keeps its socket when plugged in again; cables without one given get a socket each.
TEST_F(SimulatedBusTest, CablesHaveAPortPathThatSurvivesAReplug)
{
    // Plugged in this order, and enumeration keeps this order after the replugs, which come in the
    // reverse order.
    const auto first = bus->plugCable();
    bus->plugDevice({});
    const auto named = bus->plugCable({}, {.serialNumber = QStringLiteral("A17"), .portPath = QStringLiteral("2-1.4")});
    bus->unplug(first);
    bus->unplug(named);
    bus->replug(named);
    bus->replug(first);

    const std::vector<HidInterfaceInfo> devices = bus->enumerate();
    ASSERT_EQ(devices.size(), 3u);
    // The first cable, given no port path, got 1-1 and keeps it after the replug.
    EXPECT_EQ(devices[0].portPath, QStringLiteral("1-1"));
    EXPECT_EQ(devices[0].serialNumber, QString());
    // A plain device given no port path has none.
    EXPECT_EQ(devices[1].portPath, QString());
    EXPECT_EQ(devices[2].portPath, QStringLiteral("2-1.4"));
    EXPECT_EQ(devices[2].serialNumber, QStringLiteral("A17"));
}

}  // namespace
