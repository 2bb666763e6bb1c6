/*
 * Keeps a HID bus in memory. A shared Bus holds every Device by id under one mutex, and each
 * Handle shares both the bus and its device through shared_ptr, so a handle outlives an unplug.
 * Input reaches a handle only through its own ReadQueue: queueInputReports fills the queues at
 * once, while for a cable the blocked readInputReport pulls the cable's next report itself, paces
 * it against the simulated clock and distributes it. Anything a reader may be waiting on notifies
 * the bus's condition variable, and plug changes are announced to the watcher afterwards, outside
 * the lock.
 */
#include "sim/SimulatedHidBackend.h"

#include "link/CableProduct.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// hidraw keeps this many unread reports per open file and drops newer ones.
constexpr size_t kReportsKeptPerOpen = 64;
// How far behind the clock an unread cable may fall before it loses reports, as hidraw's
// buffer does at the cable's idle rate.
constexpr int64_t kBacklogLimitUs = kReportsKeptPerOpen * SimulatedCable::kIdleReportIntervalUs;

// The unread input reports of one handle open for reading.
struct ReadQueue {
    // Compared with the device's generation by both distribute and attached(); after a replug, a
    // queue from an older generation takes no new reports.
    int generation = 0;  // of the device when the handle was opened
    std::deque<QByteArray> reports;
};

}  // namespace

struct SimulatedHidBackend::Device {
    // hidraw queues each input report for every file open on the device at the time; a
    // report sent while a file is not yet open never reaches it.
    void distribute(const QByteArray& report)
    {
        // A full queue loses the report for its own handle only: a handle holding 64 unread
        // reports misses it while a handle with room still gets it.
        for (ReadQueue* queue : readQueues)
            if (queue->generation == generation && queue->reports.size() < kReportsKeptPerOpen)
                queue->reports.push_back(report);
    }

    DeviceId id = 0;
    DeviceSpec setup;
    bool plugged = true;
    int generation = 0;
    std::unique_ptr<SimulatedCable> cable;
    // Taken from the cable once and held across reads until its simulated time comes, so a read
    // that times out does not lose it.
    std::optional<SimulatedCable::InputReport> pendingReport;  // real-time pacing: not due yet
    // Raw pointers into the handles' own queues. Each Handle adds its queue when it is built and
    // removes it in its destructor, both under the bus lock.
    std::vector<ReadQueue*> readQueues;  // of the handles open for reading
    // Set by failReads; every read on any handle of the device uses one up before it looks at its
    // queue.
    int failuresLeft = 0;
    uint32_t failureError = 0;
    // Appended before a cable sees the report, so a report the cable refuses is still listed.
    std::vector<ReceivedReport> received;

    QByteArray path() const { return "/dev/simhidraw" + QByteArray::number(id); }
    QByteArray instance() const
    {
        // The generation is part of the instance, so a replugged device is listed as a new
        // instance at the same path.
        return "/sys/devices/virtual/simhid/" + QByteArray::number(id) + "." + QByteArray::number(generation);
    }
    // A cable's report lengths come from the cable itself; any other device answers with its spec.
    HidReportLengths reportLengths() const { return cable ? cable->reportLengths() : setup.reportLengths; }
};

struct SimulatedHidBackend::Bus {
    mutable std::mutex lock;
    std::condition_variable wake;  // a blocked read has something to look at
    Options options;
    // Simulated time zero. With timeScale 2.0, 1.5 s of real time after it gives clockNow()
    // 3,000,000 us, and realTimeOf(3,000,000) maps back to epoch plus 1.5 s.
    Clock::time_point epoch = Clock::now();
    std::map<DeviceId, std::shared_ptr<Device>> devices;
    DeviceId nextId = 1;

    int64_t clockNow() const
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count();
        return static_cast<int64_t>(static_cast<double>(elapsed) * options.timeScale);
    }
    Clock::time_point realTimeOf(int64_t simulated) const
    {
        return epoch + std::chrono::microseconds(static_cast<int64_t>(static_cast<double>(simulated) / options.timeScale));
    }
    bool fast() const { return options.pacing == Pacing::Fast; }
    // When a report sent now would be sent: the fast clock stands where the last report was.
    int64_t sendTime(const Device& device) const { return fast() ? device.cable->lastReportTime() : clockNow(); }

    Device* find(DeviceId id) const
    {
        const auto it = devices.find(id);
        return it == devices.end() ? nullptr : it->second.get();
    }
};

class SimulatedHidBackend::Handle : public HidHandle {
public:
    // Opened under the bus lock.
    Handle(std::shared_ptr<Bus> bus, std::shared_ptr<Device> device, HidAccess access)
        : m_bus(std::move(bus)), m_device(std::move(device)), m_access(access)
    {
        // The handle belongs to the generation current at open; after a replug, attached() stays
        // false for it.
        m_queue.generation = m_device->generation;
        // Write-only or access-zero handles get no queue, so distribute never fills one for them.
        if (readable())
            m_device->readQueues.push_back(&m_queue);
    }
    ~Handle() override
    {
        // Takes the lock because another thread may be walking readQueues in distribute.
        std::lock_guard lock(m_bus->lock);
        std::erase(m_device->readQueues, &m_queue);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool getAttributes(HidAttributes& attributes) override
    {
        std::lock_guard lock(m_bus->lock);
        // A spec with identifiable false models a device whose attributes cannot be queried.
        if (!attached() || !m_device->setup.identifiable)
            return false;
        attributes = {m_device->setup.vendorId, m_device->setup.productId, m_device->setup.versionNumber};
        return true;
    }

    bool getProductString(QString& text) override
    {
        std::lock_guard lock(m_bus->lock);
        // The text is filled in even when the call then fails because the handle is detached.
        text = m_device->setup.product;
        return attached() && !text.isEmpty();
    }

    bool getSerialNumberString(QString& text) override
    {
        std::lock_guard lock(m_bus->lock);
        if (!attached())
            return false;
        text = m_device->setup.serialNumber;
        // With no serial number but a language-ID list set, the list itself is the answer, read as
        // a UTF-16 string.
        if (text.isEmpty() && m_device->setup.languageIds) {
            const std::u16string& ids = *m_device->setup.languageIds;
            text = QString::fromUtf16(ids.data(), static_cast<qsizetype>(ids.size()));
        }
        return !text.isEmpty();
    }

    HidLanguageIds getLanguageIds(std::u16string& ids) override
    {
        std::lock_guard lock(m_bus->lock);
        // Checked before attachment, so a detached handle still answers NotApplicable when the
        // spec has no list.
        if (!m_device->setup.languageIds)
            return HidLanguageIds::NotApplicable;
        if (!attached() || !m_device->setup.languageIdsReadable)
            return HidLanguageIds::Unreadable;
        ids = *m_device->setup.languageIds;
        return HidLanguageIds::Read;
    }

    std::optional<HidReportLengths> getReportLengths() override
    {
        std::lock_guard lock(m_bus->lock);
        // Answered whether or not the handle is still attached.
        return m_device->reportLengths();
    }


    bool sendFeatureReport(std::span<const uint8_t> report) override
    {
        std::lock_guard lock(m_bus->lock);
        Device& device = *m_device;
        // A device whose feature report length is 0 takes no feature reports.
        if (!attached() || !writable() || device.reportLengths().feature == 0)
            return false;
        device.received.push_back({ReceivedReport::Feature, bytesOf(report)});
        // A device without a cable accepts every feature report; a cable receives it at sendTime,
        // which under fast pacing is its last report's time.
        return !device.cable || device.cable->receiveFeatureReport(report, m_bus->sendTime(device));
    }

    bool writeOutputReport(std::span<const uint8_t> report, uint32_t& written) override
    {
        std::lock_guard lock(m_bus->lock);
        written = 0;
        Device& device = *m_device;
        if (!attached() || !writable() || report.empty())
            return false;
        device.received.push_back({ReceivedReport::Output, bytesOf(report)});
        if (device.cable && !device.cable->receiveOutputReport(report, m_bus->sendTime(device)))
            return false;
        written = static_cast<uint32_t>(report.size());
        return true;
    }

    // Runs under the bus lock. Each pass checks, in order, cancellation, read access, injected
    // failures, queued reports, attachment and then the cable. Reaching the deadline returns a
    // default result. With timeoutMs 0, a fast cable still delivers, because the distributing pass
    // continues without checking the clock.
    HidReadResult readInputReport(std::span<uint8_t> buffer, int timeoutMs) override
    {
        std::unique_lock lock(m_bus->lock);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        Device& device = *m_device;
        for (;;) {
            if (m_cancelled)
                return {HidReadResult::Cancelled};
            if (!readable())
                return {HidReadResult::Failed, 0, NotOpenForReading};
            // Injected failures come before queued reports, so they fail reads even while reports
            // wait.
            if (device.failuresLeft > 0) {
                --device.failuresLeft;
                return {HidReadResult::Failed, 0, device.failureError};
            }
            // What was queued before the device went away is still read, as from hidraw.
            if (!m_queue.reports.empty()) {
                const QByteArray report = std::move(m_queue.reports.front());
                m_queue.reports.pop_front();
                return deliver(report, buffer);
            }
            if (!attached())
                return {HidReadResult::Failed, 0, DeviceGone};
            Clock::time_point wakeAt = deadline;
            if (device.cable) {
                if (!device.pendingReport) {
                    if (!m_bus->fast())
                        device.cable->skipTo(m_bus->clockNow() - kBacklogLimitUs);
                    device.pendingReport = device.cable->nextReport();
                }
                if (m_bus->fast() || device.pendingReport->time <= m_bus->clockNow()) {
                    // The report goes to every reading handle of this generation, not just this
                    // one. Waking the other readers lets them take their copies; continue lets
                    // this read take its own.
                    device.distribute(device.pendingReport->bytes);
                    device.pendingReport.reset();
                    m_bus->wake.notify_all();
                    continue;
                }
                // Sleeps until the deadline or until the pending report is due in real time,
                // whichever comes first.
                wakeAt = std::min(wakeAt, m_bus->realTimeOf(device.pendingReport->time));
            }
            if (Clock::now() >= deadline)
                return {};
            // Also wakes on any notify or spuriously; the loop re-checks everything from the top.
            m_bus->wake.wait_until(lock, wakeAt);
        }
    }

    void cancel() override
    {
        {
            std::lock_guard lock(m_bus->lock);
            // Set under the lock, so a reader between its checks and its wait cannot miss it.
            m_cancelled = true;
        }
        m_bus->wake.notify_all();
    }

private:
    bool writable() const { return m_access == HidAccess::ReadWrite || m_access == HidAccess::Write; }
    bool readable() const { return m_access == HidAccess::ReadWrite || m_access == HidAccess::Read; }
    // A device plugged in again is a new device: handles on the old one stay dead.
    bool attached() const { return m_device->plugged && m_queue.generation == m_device->generation; }

    static QByteArray bytesOf(std::span<const uint8_t> report)
    {
        return QByteArray(reinterpret_cast<const char*>(report.data()), static_cast<qsizetype>(report.size()));
    }

    static HidReadResult deliver(const QByteArray& report, std::span<uint8_t> buffer)
    {
        const size_t count = std::min(buffer.size(), static_cast<size_t>(report.size()));
        std::copy_n(report.constData(), count, buffer.begin());
        return {HidReadResult::Completed, static_cast<uint32_t>(count)};
    }

    std::shared_ptr<Bus> m_bus;
    std::shared_ptr<Device> m_device;
    HidAccess m_access;
    bool m_cancelled = false;  // guarded by the bus lock
    ReadQueue m_queue;         // guarded by the bus lock
};

SimulatedHidBackend::SimulatedHidBackend() : SimulatedHidBackend(Options{}) {}

SimulatedHidBackend::SimulatedHidBackend(Options options) : m_bus(std::make_shared<Bus>())
{
    m_bus->options = options;
    // A non-positive scale becomes 1.0, because realTimeOf divides by it.
    if (m_bus->options.timeScale <= 0)
        m_bus->options.timeScale = 1.0;
}

SimulatedHidBackend::~SimulatedHidBackend() = default;

SimulatedHidBackend::DeviceId SimulatedHidBackend::plugDevice(DeviceSpec setup)
{
    DeviceId id;
    {
        std::lock_guard lock(m_bus->lock);
        auto device = std::make_shared<Device>();
        // Ids count up from 1 and are not reused, since unplugged devices stay in the map.
        id = device->id = m_bus->nextId++;
        device->setup = std::move(setup);
        m_bus->devices.emplace(id, std::move(device));
    }
    // Announced after the lock is released.
    announceChange();
    return id;
}

SimulatedHidBackend::DeviceId SimulatedHidBackend::plugCable(SimulatedCable::Options options, CableIdentity identity)
{
    DeviceId id;
    {
        std::lock_guard lock(m_bus->lock);
        auto device = std::make_shared<Device>();
        id = device->id = m_bus->nextId++;
        device->setup.vendorId = kCableVendorId;
        device->setup.productId = kCableProductId;
        device->setup.product = QString::fromLatin1(kCableProduct);
        device->setup.serialNumber = std::move(identity.serialNumber);
        // Without a given path, device id 3 gets "1-3".
        device->setup.portPath =
            identity.portPath.isEmpty() ? QStringLiteral("1-%1").arg(id) : std::move(identity.portPath);
        device->cable = std::make_unique<SimulatedCable>(options);
        // In real time, the cable starts at the current clock instead of producing every report
        // since the epoch.
        if (!m_bus->fast())
            device->cable->skipTo(m_bus->clockNow());
        m_bus->devices.emplace(id, std::move(device));
    }
    announceChange();
    return id;
}

void SimulatedHidBackend::unplug(DeviceId id)
{
    {
        std::lock_guard lock(m_bus->lock);
        Device* device = m_bus->find(id);
        // Unplugging an unknown or already unplugged device does nothing and announces nothing.
        if (!device || !device->plugged)
            return;
        device->plugged = false;
    }
    // Blocked readers drain what is queued and then fail with DeviceGone.
    m_bus->wake.notify_all();
    announceChange();
}

void SimulatedHidBackend::replug(DeviceId id)
{
    {
        std::lock_guard lock(m_bus->lock);
        Device* device = m_bus->find(id);
        if (!device || device->plugged)
            return;
        device->plugged = true;
        // Handles opened before stay detached. The cable is power-cycled and its pending report
        // dropped, since that report belonged to the old instance.
        ++device->generation;
        if (device->cable) {
            device->cable->powerCycle();
            device->pendingReport.reset();
            if (!m_bus->fast())
                device->cable->skipTo(m_bus->clockNow());
        }
    }
    announceChange();
}

void SimulatedHidBackend::queueInputReports(DeviceId id, std::vector<QByteArray> reports)
{
    {
        std::lock_guard lock(m_bus->lock);
        // Reports for an unknown or unplugged device are dropped.
        if (Device* device = m_bus->find(id); device && device->plugged)
            for (const QByteArray& report : reports)
                device->distribute(report);
    }
    m_bus->wake.notify_all();
}

void SimulatedHidBackend::failReads(DeviceId id, int count, uint32_t error)
{
    {
        std::lock_guard lock(m_bus->lock);
        if (Device* device = m_bus->find(id)) {
            // Replaces any failures still left rather than adding to them.
            device->failuresLeft = count;
            device->failureError = error;
        }
    }
    m_bus->wake.notify_all();
}

std::vector<SimulatedHidBackend::ReceivedReport> SimulatedHidBackend::receivedReports(DeviceId id) const
{
    std::lock_guard lock(m_bus->lock);
    const Device* device = m_bus->find(id);
    return device ? device->received : std::vector<ReceivedReport>{};
}

void SimulatedHidBackend::withCable(DeviceId id, const std::function<void(SimulatedCable& cable)>& action)
{
    {
        std::lock_guard lock(m_bus->lock);
        Device* device = m_bus->find(id);
        if (!device || !device->cable)
            return;
        // Runs under the bus lock, so no read moves the cable meanwhile. The action must not call
        // into the backend, which would lock the same std::mutex again.
        action(*device->cable);
    }
    // Wakes readers so they take into account whatever the action changed in the cable.
    m_bus->wake.notify_all();
}

std::vector<HidInterfaceInfo> SimulatedHidBackend::enumerate()
{
    std::lock_guard lock(m_bus->lock);
    std::vector<HidInterfaceInfo> list;
    // Unplugged devices are left out; the map lists the rest in id order.
    for (const auto& [id, device] : m_bus->devices) {
        if (!device->plugged)
            continue;
        list.push_back({device->instance(), device->path(), device->setup.vendorId, device->setup.productId,
                        device->setup.versionNumber, device->setup.product, device->setup.serialNumber,
                        device->setup.portPath});
    }
    return list;
}

std::shared_ptr<HidHandle> SimulatedHidBackend::open(const HidInterfaceInfo& info, HidAccess access, uint32_t& error)
{
    std::lock_guard lock(m_bus->lock);
    // Matched by path, which does not change on replug, so a replugged device opens as its newest
    // generation.
    const auto it = std::find_if(m_bus->devices.begin(), m_bus->devices.end(),
                                 [&](const auto& entry) { return entry.second->path() == info.path; });
    if (it == m_bus->devices.end() || !it->second->plugged) {
        error = DeviceGone;
        return {};
    }
    const std::shared_ptr<Device>& device = it->second;
    const Access rights = device->setup.access;
    // AccessZeroOnly allows only HidAccess::None.
    if (rights == Access::Unopenable || (rights == Access::AccessZeroOnly && access != HidAccess::None)) {
        error = AccessDenied;
        return {};
    }
    return std::make_shared<Handle>(m_bus, device, access);
}

bool SimulatedHidBackend::watchChanges(std::function<void()> changed)
{
    // Destroying the context drops announcements still queued for the previous watcher.
    m_changeContext.reset();
    m_changed = std::move(changed);
    // An empty function leaves no context, so announceChange does nothing until a watcher is set
    // again.
    if (m_changed)
        m_changeContext = std::make_unique<QObject>();
    return true;
}

QByteArray SimulatedHidBackend::errorText(uint32_t error) const
{
    switch (error) {
    case DeviceGone: return "No such device";
    case AccessDenied: return "Permission denied";
    case NotOpenForReading: return "Not opened for reading";
    case ReadFailed: return "Input/output error";
    }
    // Codes the bus does not define are shown by number.
    return "Unknown error " + QByteArray::number(error);
}

// The advice the demo's user would get for the real cable, so the history reads the same.
QByteArray SimulatedHidBackend::accessProblem(const HidInterfaceInfo& device, uint32_t error) const
{
    // Advice is given only for AccessDenied; any other error gets an empty answer.
    if (error != AccessDenied)
        return {};
    return "No permission to open " + device.path + " read-write; add a udev rule giving your user access";
}

// Queued, as the platform's notice arrives: the bus changes at once, the device list learns of
// it when the event loop gets there.
void SimulatedHidBackend::announceChange()
{
    // Queued through the context object, so the watcher runs later on the context's thread, and
    // not at all if the context is destroyed first.
    if (m_changeContext)
        QMetaObject::invokeMethod(m_changeContext.get(), m_changed, Qt::QueuedConnection);
}
