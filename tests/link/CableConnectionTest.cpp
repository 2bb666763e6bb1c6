// The cable connection against the simulated bus, with the window's panels faked.
#include "link/CableConnection.h"
#include "link/DeviceChoice.h"
#include "link/HidControllerClass.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using Received = SimulatedHidBackend::ReceivedReport;

namespace {

// Tests the cable connection against a simulated HID bus, with fakes in place of the window's top
// bar, device list, diagnostics, reading table and message boxes, each recording what the
// connection does to it. Rig puts these together. Devices are plugged on its bus first, then
// start() builds the connection, which lists them. Tests then drive it through clickConnect(),
// tick(), empty reports or unplugging. Time moves only when a test changes the rig's clockMs, so
// the watchdog checks are stepped by hand. Reports read on the simulated reader threads arrive
// through the event loop, so the tests wait for them with processUntil. Each test compares the
// reports the cable received, in order, with the expected reports below.
QByteArray zeroPadded(std::initializer_list<int> values, int size)
{
    QByteArray result = bytes(values);
    // Appends as many zero bytes as are needed to reach size: {0x00, 0x02, 0x5A} padded to 9 gives
    // the three bytes and then six zeros.
    result.append(QByteArray(size - result.size(), '\0'));
    return result;
}

// The texts are compared verbatim with what FakeMessages records, so any change to the wording in
// the connection must be made here too.
const QString kNotConnected = QStringLiteral("USB interface cable is not securely connected, please check and re-try.");
const QString kNoProduct = QString::fromUtf8("USB端未连接产品，请检查!");
const QString kMeterSilent =
    QStringLiteral("USB interface cable is securely connected, please check if the meter is ready.");
const QString kDeleteRecord = QStringLiteral("Are you sure that you want to delete this record?");

// The reports the simulated cable is expected to receive, compared by kind and bytes. The output
// reports are all padded to 9 bytes.
const Received kFeature{Received::Feature, bytes({0x00, 0x60, 0x09, 0, 0, 3, 0, 0, 0, 0})};
const Received kPoll{Received::Output, zeroPadded({0x00, 0x02, 0x5A}, 9)};
const Received kStartLive{Received::Output, zeroPadded({0x00, 0x01, 90}, 9)};
const Received kStartDownload{Received::Output, zeroPadded({0x00, 0x01, 7}, 9)};
const Received kStop{Received::Output, zeroPadded({0x00, 0x01, 91}, 9)};

// The connect toggle's state is `connected`: the tests flip it, and releaseConnectToggle clears
// it. Every caption is kept, so tests read the latest one with back().
struct FakeTopBar : ConnectionControls {
    bool connected = false;
    bool download = false;
    bool downloadEnabled = true;
    int releases = 0;
    QStringList captions;

    bool connectTicked() const override { return connected; }
    void releaseConnectToggle() override
    {
        connected = false;
        // Counted so that a test can check that the toggle was released exactly once.
        ++releases;
    }
    void setConnectCaption(const QString& caption) override { captions << caption; }
    bool downloadTicked() const override { return download; }
    void setDownloadEnabled(bool enabled) override { downloadEnabled = enabled; }
};

// A row of -1 means nothing is selected. Clearing the list resets the row, so after each rebuild
// the selection is whatever the connection sets again.
struct FakeDeviceList : DeviceListControls {
    QByteArrayList lines;
    int current = -1;

    void clearDeviceLines() override
    {
        lines.clear();
        current = -1;
    }
    void addDeviceLine(const QByteArray& line) override { lines << line; }
    void setCurrentDeviceRow(int row) override { current = row; }
    int selectedDeviceRow() const override { return current; }
};

struct FakeDiagnostics : DiagnosticControls {
    QByteArrayList history;
    bool read = false;
    QByteArray frameText;

    void addHistoryLine(const QByteArray& line) override { history << line; }
    void clearHistory() override { history.clear(); }
    bool readTicked() const override { return read; }
    void releaseReadButton() override { read = false; }
    // Always the same boxes, with only the third one ticked.
    CableReports::BaudBoxes baudBoxes() const override { return {false, false, true}; }
    void showFrameText(const QByteArray& frame) override { frameText = frame; }
    void showMarkedFrameText(const QByteArray&) override {}
};

// Counts each call the connection makes. recordNo and unkept are returned as they stand, so a test
// sets them before the connection asks.
struct FakeReadings : ReadingTarget {
    QByteArrayList decoded;
    int samplingSwitchedOff = 0;
    int newRecordings = 0;
    int connectionsLost = 0;
    int64_t unkept = 0;
    int32_t recordNo = 1;
    std::function<void()> whileDecoding;

    void frameClosed(const QByteArray&) override {}
    void setMeasuringRange(int32_t, int32_t) override {}
    int32_t nextRecordNo() const override { return recordNo; }

    void decodeFrame(const QByteArray& frameText) override
    {
        decoded << frameText;
        // The hook is taken out before it runs, so each hook set runs on one decode only. A hook
        // that should run again must set itself anew. A hook that re-enters decoding through the
        // event loop does not call itself again.
        if (whileDecoding)
            std::exchange(whileDecoding, {})();
    }
    void switchOffSamplingInterval() override { ++samplingSwitchedOff; }
    void startNewRecording() override { ++newRecordings; }
    void connectionLost() override { ++connectionsLost; }
    int64_t unkeptRows() const override { return unkept; }
};

struct FakeMessages : UserMessages {
    struct Notice {
        QString text;
        MessageTone tone;
        bool operator==(const Notice&) const = default;
    };
    std::vector<Notice> notices;
    QStringList questions;
    bool answerYes = false;
    std::function<void()> whileAsking;
    std::function<void()> whileTelling;

    MessageAnswer askInBox(const QString&, const QString&, MessageChoices, MessageTone) override
    {
        // Box questions are neither recorded nor answered with Yes.
        return MessageAnswer::Cancel;
    }
    // Notices with an OK button; questions with Yes and No.
    MessageAnswer askInDialog(const QString& text, MessageTone tone, MessageChoices choices) override
    {
        // An OK-only message is recorded as a notice, and whileTelling then sees the state at the
        // moment it is shown. Any other choice is recorded as a question and answered Yes or No
        // according to answerYes.
        if (choices == MessageChoices::Ok) {
            notices.push_back({text, tone});
            if (whileTelling)
                whileTelling();
            return MessageAnswer::Ok;
        }
        questions << text;
        if (whileAsking)
            whileAsking();
        return answerYes ? MessageAnswer::Yes : MessageAnswer::No;
    }
};

// A connection on its own simulated bus that never waits for its clock. Devices plugged before
// start() are the ones it lists first.
struct Rig {
    void start()
    {
        // Built only after the bus holds its devices. The clock lambda returns clockMs, so the
        // connection sees time move only when a test sets it or calls tick().
        connection = std::make_unique<CableConnection>(
            bus, CableConnectionPorts{topBar, deviceList, diagnostics, readings, messages}, nullptr,
            [this] { return clockMs; });
    }
    // As the toggle does: it flips, then runs its click handler.
    void clickConnect()
    {
        // Flipped first, because connectOrDisconnect decides from connectTicked() which way to go.
        topBar.connected = !topBar.connected;
        connection->connectOrDisconnect();
    }
    // Every report the cable has received since it was plugged, oldest first.
    std::vector<Received> received() const { return bus->receivedReports(cable); }
    // Reports of the cable that carry no payload, as a silent meter leaves them.
    void reportsWithoutPayload(int count)
    {
        // Each one is a report with ID 0 and a single zero byte, handed straight to the framer.
        const uint8_t empty = 0;
        for (int i = 0; i < count; ++i)
            connection->framer().handleReport(0, &empty, 1);
    }
    // Time passes tick by tick, and the watchdog runs on each, as the old free-running timer ran.
    void tick(int times)
    {
        for (int i = 0; i < times; ++i) {
            // Three ticks move the clock by 3·kTickMs. The watchdog is checked after every tick,
            // whether or not anything is due.
            clockMs += WatchdogGrid::kTickMs;
            connection->checkWatchdog();
        }
    }

    int64_t clockMs = 0;

    // Fast pacing. Tests that need real-time pacing replace the bus before they plug anything into
    // it.
    std::shared_ptr<SimulatedHidBackend> bus = std::make_shared<SimulatedHidBackend>(
        SimulatedHidBackend::Options{SimulatedHidBackend::Pacing::Fast, 1.0});
    // Stays -1 in tests that plug no cable.
    SimulatedHidBackend::DeviceId cable = -1;
    FakeTopBar topBar;
    FakeDeviceList deviceList;
    FakeDiagnostics diagnostics;
    FakeReadings readings;
    FakeMessages messages;
    std::unique_ptr<CableConnection> connection;
};

// Neither a cable nor a match for one. It is listed by its IDs as "Device VID=046D PID=C077".
const SimulatedHidBackend::DeviceSpec kMouse{.vendorId = 0x046D, .productId = 0xC077};

}  // namespace

TEST(CableConnection, TheWatchdogGivesUpOnASilentMeterAndKeepsALiveOneAwake)
{
    struct Case {
        const char* name;
        bool connected;
        int32_t reportsWithoutPayload;
        int ticks;
        int polls;     // keep-alive polls sent
        bool givenUp;  // warned once, toggle released, report handler unbound
    };
    // The checks fall on every third tick, so 1800 ticks make 600 checks and one poll, while 1797
    // ticks make 599 checks. Giving up needs 3000 empty reports when a check comes, and the first
    // check falls on the third tick. With 6 ticks there are two checks, but the count is reset
    // when the connection gives up, so the warning comes once.
    const Case cases[] = {
        {"a silent meter is given up once, though checked twice", true, 3000, 6, 0, true},
        {"not before the third tick", true, 3000, 2, 0, false},
        {"one report short", true, 2999, 3, 0, false},
        {"a poll after 600 checks", true, 0, 1800, 1, false},
        {"none a check earlier", true, 0, 1797, 0, false},
        {"no poll while disconnected", false, 0, 1800, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Without input reports the cable takes a report handler but starts no reader thread.
        rig.cable = rig.bus->plugDevice({.product = QStringLiteral("USB to Serial"),
                                         .reportLengths = {0, SimulatedCable::kOutputReportByteLength,
                                                           SimulatedCable::kFeatureReportByteLength}});
        rig.start();
        if (c.connected)
            rig.clickConnect();
        // The cable is selected from the device list at start, so it is there even when the case
        // never connects.
        ASSERT_NE(rig.connection->currentDevice(), nullptr);
        // Leaves out the reports that connecting sent, so that only the watchdog's polls are
        // counted.
        const size_t sentBefore = rig.received().size();
        rig.reportsWithoutPayload(c.reportsWithoutPayload);

        rig.tick(c.ticks);

        const auto sent = rig.received();
        EXPECT_EQ(sent.size(), sentBefore + size_t(c.polls));
        EXPECT_EQ(std::count(sent.begin() + sentBefore, sent.end(), kPoll), c.polls);
        if (c.givenUp)
            EXPECT_EQ(rig.messages.notices, (std::vector<FakeMessages::Notice>{{kMeterSilent, MessageTone::Warning}}));
        else
            EXPECT_TRUE(rig.messages.notices.empty());
        EXPECT_EQ(rig.readings.connectionsLost, c.givenUp ? 1 : 0);
        const bool connected = c.connected && !c.givenUp;
        EXPECT_EQ(rig.topBar.connected, connected);
        // The handler is only checked when the case connected, since it is never bound otherwise.
        if (c.connected)
            EXPECT_EQ(bool(rig.connection->currentDevice()->ReportHandler()), connected);
        EXPECT_EQ(rig.topBar.captions.back(), connected ? QStringLiteral("USB Disconnect") : QStringLiteral("USB Connect"));
    }
}

// The watchdog sleeps until the next check that can change anything: the keep-alive poll while
// connected, the check after a silent meter's 3000th empty report; nothing while disconnected.
TEST(CableConnection, TheWatchdogWakesOnlyForTheNextCheckThatMatters)
{
    Rig rig;
    rig.cable = rig.bus->plugCable();
    rig.start();
    QTimer* timer = rig.connection->watchdogTimer();
    EXPECT_FALSE(timer->isActive());

    rig.clickConnect();
    ASSERT_TRUE(timer->isActive());
    // Checks fall on ticks 2, 5, 8, ...: the 600th on tick 1799, which comes at 18000 ms.
    EXPECT_EQ(timer->interval(), 18000);
    EXPECT_EQ(rig.topBar.captions.back(), QStringLiteral("USB Disconnect"));

    // A frame at 55 ms, after the first check (tick 2, at 30 ms), starts the cycle on tick 5:
    // the 599 checks still due end on tick 1801.
    rig.clockMs = 55;
    rig.connection->frameDecoded();
    EXPECT_EQ(timer->interval(), 18020 - 55);

    rig.clickConnect();
    // Once disconnected, nothing can be due, so the timer stops.
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(rig.topBar.captions.back(), QStringLiteral("USB Connect"));
}

// Driven by its deadlines alone, the watchdog polls and gives up on exactly the ticks on which a
// timer ticking every 10 ms and checking every third tick did, whatever comes between them.
TEST(CableConnection, TheWatchdogsDeadlinesMatchTheTickingTimer)
{
    enum class Event { Frame, EmptyReports, Connect, Disconnect };
    struct Step {
        int64_t at;
        Event event;
        int reports;
    };
    struct Outcome {
        std::vector<int64_t> polls, givenUp;  // tick indices
        bool operator==(const Outcome&) const = default;
        std::string text() const
        {
            std::string result = "polls";
            for (int64_t tick : polls)
                result += " " + std::to_string(tick);
            result += ", given up";
            for (int64_t tick : givenUp)
                result += " " + std::to_string(tick);
            return result;
        }
    };
    // The timer as it ran: every tick, IdleTicks counts to 2, and on 2 the checks run.
    auto ticking = [](const std::vector<Step>& steps, int64_t end) {
        Outcome outcome;
        int idle = 0, watchdogTicks = 0, reportCount = 0;
        bool connected = false;
        size_t next = 0;
        for (int64_t tick = 0;; ++tick) {
            // The tick's own time: tick 0 ends at kTickMs.
            const int64_t at = (tick + 1) * WatchdogGrid::kTickMs;
            // A step strictly before the tick's time applies before that tick. A step exactly on
            // it comes after the tick's check.
            for (; next < steps.size() && steps[next].at < at; ++next) {
                const Step& step = steps[next];
                if (step.event == Event::Frame)
                    idle = 0;
                else if (step.event == Event::EmptyReports && connected)
                    reportCount += step.reports;
                else if (step.event == Event::Connect || step.event == Event::Disconnect) {
                    // Connecting or disconnecting resets both the poll count and the report count.
                    reportCount = watchdogTicks = 0;
                    connected = step.event == Event::Connect;
                }
            }
            // The run ends once the next tick would fall past end.
            if (at > end)
                return outcome;
            if (idle == 2) {
                // Polls are counted only while connected. Empty reports only build up while
                // connected, so giving up can only follow them.
                if (connected && ++watchdogTicks >= 600) {
                    watchdogTicks = 0;
                    outcome.polls.push_back(tick);
                }
                if (reportCount >= 3000) {
                    reportCount = 0;
                    connected = false;
                    outcome.givenUp.push_back(tick);
                }
                idle = 0;
            } else {
                ++idle;
            }
        }
    };

    // The fixed seed makes the same 60 scripts every run, so a failure can be reproduced.
    std::mt19937 random(612);
    for (int script = 0; script < 60; ++script) {
        SCOPED_TRACE(script);
        std::vector<Step> steps;
        int64_t at = 1;
        bool connected = false;
        for (int i = 0; i < 40; ++i) {
            // Gaps are mostly up to 400 ms, but one in four reaches up to 40 s, which is long
            // enough to cross the 18 s between polls.
            at += std::uniform_int_distribution<int64_t>(1, random() % 4 == 0 ? 40000 : 400)(random);
            const int kind = int(random() % 8);
            // Half the steps are frames and a quarter are bursts of empty reports. The rest toggle
            // the connection, alternating between connect and disconnect.
            Event event = kind < 4 ? Event::Frame : kind < 6 ? Event::EmptyReports : Event::Connect;
            if (event == Event::Connect && connected)
                event = Event::Disconnect;
            if (event == Event::Connect || event == Event::Disconnect)
                connected = !connected;
            // Up to 3199 reports in a burst, so one burst can reach the 3000 needed to give up, or
            // fall just short of it.
            steps.push_back({at, event, int(random() % 3200)});
        }
        // A minute after the last step leaves time for the pending polls and give-ups to fall due.
        const int64_t end = at + 60000;

        Rig rig;
        rig.cable = rig.bus->plugDevice({.product = QStringLiteral("USB to Serial"),
                                         .reportLengths = {0, SimulatedCable::kOutputReportByteLength,
                                                           SimulatedCable::kFeatureReportByteLength}});
        rig.start();
        Outcome deadlines;
        int64_t due = -1;
        // -1 stands for nothing due, which is what the watchdog reports while disconnected.
        auto noteDue = [&] { due = rig.connection->watchdogDue().value_or(-1); };
        auto runDueUntil = [&](int64_t until) {
            // Runs every deadline up to and including until, before the step at that time, which
            // matches the model's ordering of steps on a tick's own time.
            while (due >= 0 && due <= until) {
                rig.clockMs = due;
                const size_t sent = rig.received().size();
                const size_t told = rig.messages.notices.size();
                rig.connection->checkWatchdog();
                // Inverts at = (tick+1)·kTickMs. It only gives a whole tick because the deadlines
                // fall on tick times.
                const int64_t tick = rig.clockMs / WatchdogGrid::kTickMs - 1;
                // Any new report counts as a poll, and any new notice counts as giving up.
                if (rig.received().size() > sent)
                    deadlines.polls.push_back(tick);
                if (rig.messages.notices.size() > told)
                    deadlines.givenUp.push_back(tick);
                noteDue();
            }
        };
        const uint8_t empty = 0;
        for (const Step& step : steps) {
            runDueUntil(step.at);
            rig.clockMs = step.at;
            if (step.event == Event::Frame) {
                rig.connection->frameDecoded();
            } else if (step.event == Event::EmptyReports) {
                THidDevice* cable = rig.connection->currentDevice();
                // Reports are fed only while the handler is bound, just as the model counts them
                // only while connected.
                if (cable && cable->ReportHandler())
                    for (int i = 0; i < step.reports; ++i)
                        cable->ReportHandler()(cable, 0, &empty, 1);
            } else if ((step.event == Event::Connect) != rig.topBar.connected) {
                rig.clickConnect();
            } else {
                continue;  // the toggle was released by the watchdog meanwhile
            }
            noteDue();
        }
        runDueUntil(end);

        EXPECT_EQ(deadlines.text(), ticking(steps, end).text());

    }
}

TEST(CableConnection, ConnectStartsLiveReadingAndDisconnectStopsIt)
{
    Rig rig;
    rig.cable = rig.bus->plugCable();
    rig.start();
    // Clears the lines written while the device list was built, so that the first lines are the
    // reports sent by connecting.
    rig.diagnostics.history.clear();

    rig.clickConnect();
    // Connecting sends the feature report, then the poll, then the command that starts live
    // reading, in that order.
    EXPECT_EQ(rig.received(), (std::vector<Received>{kFeature, kPoll, kStartLive}));
    EXPECT_EQ(rig.diagnostics.history.mid(0, 3),
              (QByteArrayList{"60 09 00 00 03 00 00 00 00 00 ", "02 5A 00 00 00 00 00 00 00 ",
                              "01 5A 00 00 00 00 00 00 00 "}));
    EXPECT_FALSE(rig.topBar.downloadEnabled);
    // The readings come from the reader thread, so the test pumps events until two of them are
    // decoded.
    ASSERT_TRUE(processUntil([&] { return rig.readings.decoded.size() >= 2; }));
    EXPECT_EQ(ReportFramer::typeCode(rig.readings.decoded[0]), "AD01");
    EXPECT_TRUE(rig.messages.notices.empty());

    rig.clickConnect();
    const auto sent = rig.received();
    // Disconnecting ends with a feature report followed by the stop command.
    EXPECT_EQ(std::vector<Received>(sent.end() - 2, sent.end()), (std::vector<Received>{kFeature, kStop}));
    EXPECT_FALSE(rig.connection->currentDevice()->ReportHandler());
    EXPECT_TRUE(rig.topBar.downloadEnabled);
    EXPECT_EQ(rig.readings.connectionsLost, 1);
}

TEST(CableConnection, DownloadAsksFirstThenReadsTheStoredReadingsAndStopsAfterTheMarkedOne)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        Rig rig;
        SimulatedCable::Options options;
        options.thermometer.storedReadings = {20.5, 20.6, 20.7};
        rig.cable = rig.bus->plugCable(options);
        rig.start();
        // Download is ticked before connecting, so connecting downloads instead of reading live.
        rig.topBar.download = true;
        rig.messages.answerYes = yes;
        // Rows only the table holds are counted in the question.
        rig.readings.unkept = yes ? 0 : 2;
        std::vector<Received> sentWhenAsked;
        // Shows that the question comes after the feature report and the poll, and before the
        // download command.
        rig.messages.whileAsking = [&] { sentWhenAsked = rig.received(); };

        rig.clickConnect();
        EXPECT_EQ(rig.messages.questions,
                  QStringList{yes ? kDeleteRecord
                                  : kDeleteRecord + "\n2 readings are not saved and not kept anywhere else: the "
                                                    "journal cannot write them now."});
        EXPECT_EQ(sentWhenAsked, (std::vector<Received>{kFeature, kPoll}));
        // A new recording is started only on Yes.
        EXPECT_EQ(rig.readings.newRecordings, yes ? 1 : 0);
        // The stop command is sent after the marked frame, so the test waits for it rather than
        // for a count of frames.
        ASSERT_TRUE(processUntil([&] { return rig.received().back() == kStop; }));
        EXPECT_EQ(rig.received(), (std::vector<Received>{kFeature, kPoll, kStartDownload, kStop}));
        ASSERT_EQ(rig.readings.decoded.size(), qsizetype(3));
        for (const QByteArray& frame : rig.readings.decoded)
            EXPECT_EQ(ReportFramer::typeCode(frame), "AD07");
        // The marked last frame carries "99" at characters 8 and 9.
        EXPECT_EQ(rig.readings.decoded.back().mid(8, 2), "99");
        // Switched off at least as many times as there are stored readings.
        EXPECT_GE(rig.readings.samplingSwitchedOff, 3);
    }
}

TEST(CableConnection, WithoutACableEachCommandTellsTheUserAndReleasesTheToggle)
{
    struct Case {
        const char* name;
        std::function<void(CableConnection&)> command;
        FakeMessages::Notice notice;
    };
    const Case cases[] = {
        {"connect", [](CableConnection& c) { c.connectOrDisconnect(); }, {kNotConnected, MessageTone::Warning}},
        {"feature", [](CableConnection& c) { c.sendFeatureReport(); }, {kNotConnected, MessageTone::Warning}},
        {"poll", [](CableConnection& c) { c.sendPoll(); }, {kNotConnected, MessageTone::Warning}},
        {"command", [](CableConnection& c) { c.sendCommand(90); }, {kNoProduct, MessageTone::Information}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Only a mouse is plugged, so no cable is selected.
        rig.bus->plugDevice(kMouse);
        rig.start();
        // Set so that releasing the toggle can be seen.
        rig.topBar.connected = true;
        c.command(*rig.connection);
        EXPECT_EQ(rig.messages.notices, std::vector<FakeMessages::Notice>{c.notice});
        EXPECT_FALSE(rig.topBar.connected);
    }
}

TEST(CableConnection, DownloadDataMayBeChosenAgainHoweverTheConnectionEnds)
{
    struct Case {
        const char* name;
        std::function<void(Rig&)> end;
    };
    const Case cases[] = {
        {"disconnected", [](Rig& rig) { rig.clickConnect(); }},
        {"a silent meter given up",
         [](Rig& rig) {
             rig.reportsWithoutPayload(3000);
             rig.tick(3);
         }},
        {"the cable pulled out",
         [](Rig& rig) {
             rig.bus->unplug(rig.cable);
             ASSERT_TRUE(processUntil([&] { return rig.deviceList.lines.isEmpty(); }));
         }},
        {"no cable for the keep-alive poll",
         [](Rig& rig) {
             // With no row selected, the poll finds no cable.
             rig.deviceList.current = -1;
             rig.connection->sendPoll();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.cable = rig.bus->plugCable();
        rig.start();
        rig.clickConnect();
        ASSERT_FALSE(rig.topBar.downloadEnabled);

        c.end(rig);
        EXPECT_FALSE(rig.topBar.connected);
        EXPECT_TRUE(rig.topBar.downloadEnabled);
    }
}

TEST(CableConnection, TheDeviceListSelectsTheLastExactCableLine)
{
    Rig rig;
    rig.bus->plugDevice(kMouse);
    rig.cable = rig.bus->plugCable();
    rig.bus->plugDevice({.product = QStringLiteral("USB to Serial"), .serialNumber = QStringLiteral("A17")});
    rig.start();
    EXPECT_EQ(rig.deviceList.lines,
              (QByteArrayList{"Device VID=046D PID=C077", "USB to Serial", "USB to Serial (Serial=A17)"}));
    // Row 1 is the last line that is exactly the cable's product name. The line with a serial
    // number is not counted as exact.
    EXPECT_EQ(rig.deviceList.current, 1);
}

// A choice that fails to parse fails the test and returns nullopt, which then means no choice.
std::optional<DeviceChoice> choice(const char* text)
{
    QString error;
    std::optional<DeviceChoice> parsed = DeviceChoice::parse(QString::fromLatin1(text), error);
    EXPECT_TRUE(parsed) << error.toStdString();
    return parsed;
}

// Identical cables told apart by their sockets and serial numbers; one choice after another on
// the same connection, back to none at the end.
TEST(CableConnection, AChoiceSelectsTheCableItNamesAndNothingElse)
{
    Rig rig;
    rig.bus->plugDevice({.product = QStringLiteral("Mouse"), .portPath = QStringLiteral("1-3")});
    rig.bus->plugCable({}, {.portPath = QStringLiteral("1-1")});
    rig.bus->plugCable({}, {.portPath = QStringLiteral("1-2")});
    rig.bus->plugCable({}, {.serialNumber = QStringLiteral("A17"), .portPath = QStringLiteral("1-4")});
    rig.start();
    ASSERT_EQ(rig.deviceList.lines.size(), 4);

    struct Case {
        const char* choice;  // null: none
        int row;
    };
    const Case cases[] = {
        // Without a choice, the last cable without a serial number, as ever.
        {nullptr, 2},
        {"usb:1-1", 1},
        {"usb:1-2", 2},
        {"serial-number:A17", 3},
        {"usb:1-4", 3},
        {"usb:1-3", -1},  // the mouse: not a cable
        {"usb:1-9", -1},
        {"/dev/ttyUSB0", -1},
        {nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice ? c.choice : "no choice");
        rig.connection->chooseDevice(c.choice ? choice(c.choice) : std::nullopt);
        EXPECT_EQ(rig.deviceList.current, c.row);
        EXPECT_EQ(rig.connection->currentDevice() != nullptr, c.row >= 0);
        // Names by row, in plug order. Row 3 is the cable on 1-4 that has the serial number A17.
        const char* names[] = {"usb:1-3", "usb:1-1", "usb:1-2", "usb:1-4"};
        EXPECT_EQ(rig.connection->selectedDeviceName(), c.row >= 0 ? QString::fromLatin1(names[c.row]) : QString());
    }
}

// The choice holds through every rebuild of the device list: connect talks to the chosen cable
// alone, and with it gone the other cable is not taken in its place.
TEST(CableConnection, TheChosenCableIsTheOneConnectedUntilItGoes)
{
    Rig rig;
    rig.cable = rig.bus->plugCable({}, {.portPath = QStringLiteral("1-1")});
    const auto other = rig.bus->plugCable({}, {.portPath = QStringLiteral("1-2")});
    rig.start();
    rig.connection->chooseDevice(choice("usb:1-1"));
    rig.bus->plugDevice(kMouse);
    ASSERT_TRUE(processUntil([&] { return rig.deviceList.lines.size() == 3; }));
    // The mouse rebuilds the list, and the choice keeps row 0.
    EXPECT_EQ(rig.deviceList.current, 0);

    rig.clickConnect();
    ASSERT_TRUE(processUntil([&] { return !rig.readings.decoded.isEmpty(); }));
    EXPECT_EQ(rig.received(), (std::vector<Received>{kFeature, kPoll, kStartLive}));
    EXPECT_TRUE(rig.bus->receivedReports(other).empty());

    rig.bus->unplug(rig.cable);
    ASSERT_TRUE(processUntil([&] { return rig.deviceList.lines.size() == 2; }));
    // With the chosen cable gone, no row is selected and the other cable is not taken in its
    // place.
    EXPECT_EQ(rig.deviceList.current, -1);
    EXPECT_FALSE(rig.topBar.connected);
    rig.clickConnect();
    EXPECT_FALSE(rig.topBar.connected);
    // Connecting then fails with the warning, and sends nothing to the other cable.
    EXPECT_EQ(rig.messages.notices.back(), (FakeMessages::Notice{kNotConnected, MessageTone::Warning}));
    EXPECT_TRUE(rig.bus->receivedReports(other).empty());
}

TEST(CableConnection, OnlyTheCablesRemovalEndsTheConnection)
{
    Rig rig;
    rig.cable = rig.bus->plugCable();
    const auto mouse = rig.bus->plugDevice(kMouse);
    rig.start();
    rig.clickConnect();

    rig.bus->unplug(mouse);
    ASSERT_TRUE(processUntil([&] { return rig.deviceList.lines.size() == 1; }));
    // Removing the mouse rebuilds the list but keeps the connection.
    EXPECT_TRUE(rig.topBar.connected);
    EXPECT_TRUE(rig.diagnostics.history.contains("Removal of Device VID=046D PID=C077"));

    rig.bus->unplug(rig.cable);
    ASSERT_TRUE(processUntil([&] { return rig.deviceList.lines.isEmpty(); }));
    EXPECT_FALSE(rig.topBar.connected);
    // Removing the cable releases the toggle, and only once.
    EXPECT_EQ(rig.topBar.releases, 1);
    EXPECT_TRUE(rig.diagnostics.history.contains("Removal of USB to Serial"));
}

TEST(CableConnection, TheCablePulledOutWhileConnectedIsToldOnceTheConnectionIsReleased)
{
    struct Case {
        const char* name;
        bool connected;
        bool download;
        QString told;  // %1: the frames decoded before the cable went
    };
    const Case cases[] = {
        // RecordNo is 18 then: the last reading taken was number 17.
        {"recording", true, false, "The cable was unplugged: recording stopped after reading 17."},
        {"downloading", true, true, "The cable was unplugged: the download stopped after %1 readings."},
        {"not connected: nothing stopped", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Paced by its clock (20 times faster than real), so that the reader, which reads ahead of
        // the decoding, has not already read the whole download when the cable goes.
        rig.bus = std::make_shared<SimulatedHidBackend>(
            SimulatedHidBackend::Options{SimulatedHidBackend::Pacing::RealTime, 20.0});
        SimulatedCable::Options options;
        options.thermometer.storedReadings = std::vector<double>(50, 21.5);
        rig.cable = rig.bus->plugCable(options);
        rig.start();
        rig.topBar.download = c.download;
        rig.readings.recordNo = 18;
        // The cable goes as the fifth frame is decoded, however fast the frames come.
        std::function<void()> pullOutAtTheFifth = [&] {
            if (rig.readings.decoded.size() == 5)
                rig.bus->unplug(rig.cable);
            else
                rig.readings.whileDecoding = pullOutAtTheFifth;
        };
        rig.readings.whileDecoding = pullOutAtTheFifth;
        bool releasedWhenTold = false;
        rig.messages.whileTelling = [&] {
            // Takes the state at the moment the notice is shown, to check that everything was
            // released before the user was told.
            releasedWhenTold = !rig.topBar.connected && rig.deviceList.lines.isEmpty() && !rig.connection->currentDevice()
                               && rig.topBar.captions.value(rig.topBar.captions.size() - 1) == "USB Connect"
                               && rig.readings.connectionsLost == 1;
        };

        if (c.connected)
            rig.clickConnect();
        else
            rig.bus->unplug(rig.cable);
        ASSERT_TRUE(processUntil([&] { return rig.deviceList.lines.isEmpty(); }));
        // Lets any late event land, such as a second notice.
        processFor(100);

        EXPECT_FALSE(rig.topBar.connected);
        EXPECT_TRUE(rig.diagnostics.history.contains("Removal of USB to Serial"));
        if (c.told.isEmpty()) {
            EXPECT_TRUE(rig.messages.notices.empty());
            continue;
        }
        const qsizetype decoded = rig.readings.decoded.size();
        // At least the five decoded before the unplug. Pacing keeps the download from reaching all
        // 50 readings.
        EXPECT_GE(decoded, 5);
        EXPECT_LT(decoded, 50);
        const QString told = c.download ? c.told.arg(decoded) : c.told;
        EXPECT_EQ(rig.messages.notices, (std::vector<FakeMessages::Notice>{{told, MessageTone::Warning}}));
        EXPECT_TRUE(releasedWhenTold);
    }
}

TEST(CableConnection, ADeviceChangeRebindsTheCableOnlyWhileConnected)
{
    Rig rig;
    rig.cable = rig.bus->plugCable();
    rig.start();
    rig.bus->plugDevice(kMouse);
    ASSERT_TRUE(processUntil([&] { return rig.deviceList.lines.size() == 2; }));
    // While not connected, a rebuild of the list leaves the cable without a handler.
    EXPECT_FALSE(rig.connection->currentDevice()->ReportHandler());

    rig.clickConnect();
    ASSERT_TRUE(processUntil([&] { return !rig.readings.decoded.isEmpty(); }));
    rig.bus->plugDevice({.vendorId = 0x1A2B, .productId = 0x0001});
    ASSERT_TRUE(processUntil([&] { return rig.deviceList.lines.size() == 3; }));
    // The cable, plugged first, keeps row 0 after the rebuild.
    EXPECT_EQ(rig.deviceList.current, 0);
    EXPECT_TRUE(rig.connection->currentDevice()->ReportHandler());
    const auto decoded = rig.readings.decoded.size();
    // Decoding goes on after the rebind.
    EXPECT_TRUE(processUntil([&] { return rig.readings.decoded.size() >= decoded + 2; }));
}

// A recorder of one cable must not lose readings while other devices come and go. Each change
// comes in while the GUI thread is busy for longer than a frame takes, so the reports read
// meanwhile wait behind it, as they do when a mouse is plugged in on a loaded machine: only a
// reader that goes on through the rebuilt device list hands them over.
TEST(CableConnection, DevicesComingAndGoingCostTheConnectedCableNoReading)
{
    Rig rig;
    // Paced by its clock, five times faster than real: a live frame every 100 ms.
    rig.bus = std::make_shared<SimulatedHidBackend>(
        SimulatedHidBackend::Options{SimulatedHidBackend::Pacing::RealTime, 5.0});
    rig.cable = rig.bus->plugCable();
    rig.start();
    rig.clickConnect();
    ASSERT_TRUE(processUntil([&] { return !rig.readings.decoded.isEmpty(); }));
    const auto changeWhileBusy = [&](const std::function<void()>& change, qsizetype lines) {
        change();
        // Blocks the GUI thread for 150 ms, longer than the 100 ms between frames, so the reports
        // read meanwhile queue behind it.
        QThread::msleep(150);
        ASSERT_TRUE(processUntil([&] { return rig.deviceList.lines.size() == lines; }));
    };
    for (int cycle = 0; cycle < 12; ++cycle) {
        SimulatedHidBackend::DeviceId mouse = -1;
        changeWhileBusy([&] { mouse = rig.bus->plugDevice(kMouse); }, 2);
        changeWhileBusy([&] { rig.bus->unplug(mouse); }, 1);
    }

    const auto framesSent = [&] {
        int64_t sent = 0;
        rig.bus->withCable(rig.cable, [&](SimulatedCable& cable) { sent = cable.thermometer().readingFramesSent(); });
        return sent;
    };
    // Each cycle takes at least two pauses of 150 ms: 12·2·150 ms is 3.6 s, which is at least 36
    // frames at 100 ms each.
    ASSERT_GE(framesSent(), 36);
    // Caught up, short of the frame on its way at most.
    EXPECT_TRUE(processUntil([&] { return rig.readings.decoded.size() >= framesSent() - 1; }, 2000))
        << rig.readings.decoded.size() << " readings for " << framesSent() << " frames sent";
    // Never more decoded than sent, so no reading is handed over twice.
    EXPECT_LE(rig.readings.decoded.size(), framesSent());
    EXPECT_TRUE(rig.topBar.connected);
}

TEST(CableConnection, ADeviceChangeWhileAFrameIsDecodedLeavesTheReleasedDeviceAlone)
{
    for (const bool pullTheCable : {false, true}) {
        SCOPED_TRACE(pullTheCable ? "the cable pulled out" : "a mouse plugged in");
        Rig rig;
        rig.cable = rig.bus->plugCable();
        rig.start();
        // As a dialog opened by the decoder does: its event loop lets the device change through
        // while the cable's report is still being handled. The cable pulled out is released
        // then, and touching its object afterwards is a use after free, which a build with
        // AddressSanitizer reports here; a mouse leaves the cable reading on.
        rig.readings.whileDecoding = [&] {
            if (pullTheCable)
                rig.bus->unplug(rig.cable);
            else
                rig.bus->plugDevice(kMouse);
            ASSERT_TRUE(processUntil([&] { return rig.deviceList.lines.size() == (pullTheCable ? 0 : 2); }));
        };
        rig.clickConnect();
        if (pullTheCable) {
            ASSERT_TRUE(processUntil([&] { return !rig.topBar.connected; }));
            processFor(100);
            // Only the frame being decoded when the cable went counts. Nothing is decoded after
            // the release.
            EXPECT_EQ(rig.readings.decoded.size(), 1);
        } else {
            ASSERT_TRUE(processUntil([&] { return rig.readings.decoded.size() >= 3; }));
            EXPECT_TRUE(rig.connection->currentDevice()->ReportHandler());
        }
    }
}

TEST(CableConnection, ReadErrorsReachTheHistory)
{
    Rig rig;
    rig.cable = rig.bus->plugCable();
    // The cable's first two reads fail. The reading still starts afterwards, and each failure
    // leaves a line in the history.
    rig.bus->failReads(rig.cable, 2);
    rig.start();
    rig.clickConnect();
    ASSERT_TRUE(processUntil([&] { return !rig.readings.decoded.isEmpty(); }));
    EXPECT_TRUE(std::any_of(rig.diagnostics.history.begin(), rig.diagnostics.history.end(),
                            [](const QByteArray& line) { return line.startsWith("READ ERROR: "); }));
}
