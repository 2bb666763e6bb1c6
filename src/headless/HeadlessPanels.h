#pragma once

#include "chart/ConnectionIndicator.h"
#include "display/FrameDisplay.h"
#include "headless/RecordOptions.h"
#include "link/CablePanelControls.h"
#include "record/Recorder.h"
#include "serial/SerialLinkPorts.h"
#include "session/SessionPorts.h"

#include <QByteArray>

#include <functional>

// Every panel a session reaches, for the recorder without a window: the record bar's boxes as
// the command line set them, the connect toggle and Download Data box as the recorder sets
// them, a device list that only remembers which row the session chose, and nothing shown.
// The recorder hears through the callbacks what a user would have seen happen on the panels.
class HeadlessPanels final : public FrameDisplay,
                             public ConnectionIndicator,
                             public RecordingControls,
                             public StartTimeControls,
                             public ConnectionControls,
                             public DeviceListControls,
                             public DiagnosticControls,
                             public SerialPanelControls,
                             public SerialMenuItems {
public:
    explicit HeadlessPanels(const RecordOptions& options);

    SessionPorts ports(UserMessages& messages);

    // The connection ended without being asked to: the cable went or the meter fell silent.
    std::function<void()> onConnectionLost;
    // The session chose a device in its list, after any change of the devices.
    std::function<void()> onDeviceChosen;
    // The frame that ends a download arrived; its reading is recorded right after.
    std::function<void()> onDownloadEnd;

    void setConnect(bool connect) { m_connect = connect; }
    void setSerialConnect(bool connect) { m_serialConnect = connect; }

    // FrameDisplay, ConnectionIndicator
    void show(const DecodedFrame&) override {}
    void toggleConnectionIndicator() override {}
    void showNotConnected() override {}

    // RecordingControls, StartTimeControls
    // A download fetches every stored reading, repeats included.
    bool repeatTicked() const override { return m_options.repeat || m_options.download; }
    bool samplingTicked() const override { return m_sampling; }
    QByteArray intervalText() const override;
    void switchOffSamplingInterval() override { m_sampling = false; }
    bool recallTicked() const override { return false; }

    // ConnectionControls
    bool connectTicked() const override { return m_connect; }
    void releaseConnectToggle() override;
    void setConnectCaption(const QString&) override {}
    bool downloadTicked() const override { return m_options.download; }
    void setDownloadEnabled(bool) override {}

    // DeviceListControls
    void clearDeviceLines() override { m_selectedRow = -1; }
    void addDeviceLine(const QByteArray&) override {}
    void setCurrentDeviceRow(int row) override;
    int selectedDeviceRow() const override { return m_selectedRow; }

    // DiagnosticControls
    void addHistoryLine(const QByteArray&) override {}
    void showFrameText(const QByteArray& frame) override;
    void showMarkedFrameText(const QByteArray&) override {}
    void clearHistory() override {}
    bool readTicked() const override { return false; }
    void releaseReadButton() override {}
    CableReports::BaudBoxes baudBoxes() const override { return {.b2400 = true}; }

    // SerialPanelControls, SerialMenuItems
    bool serialToggleDown() const override { return m_serialConnect; }
    void showSerialConnected(bool) override {}
    void markSerialConnected(bool) override {}

private:
    RecordOptions m_options;
    bool m_sampling;
    bool m_connect = false;
    bool m_serialConnect = false;
    int m_selectedRow = -1;
};
