// The handlers of the USB link's controls.
#include "app/TFCOMM.h"

#include "app/DiagnosticPanel.h"
#include "app/MainMenu.h"
#include "app/TopBar.h"
#include "journal/RecordingJournal.h"
#include "link/CableConnection.h"
#include "link/DeviceChoice.h"
#include "publish/MqttSettings.h"
#include "session/MeasurementSession.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

// Both the top bar's connect button and the menu's Start action lead to USBConClick, so either one
// connects or disconnects the cable.
void TFCOMM::connectLinkHandlers()
{
    handle(m_topBar->connectButton(), &QToolButton::clicked, &TFCOMM::USBConClick);
    handle(m_menu->start(), &QAction::triggered, &TFCOMM::USBConClick);
    handle(m_diagnostics->readButton(), &QToolButton::clicked, &TFCOMM::ReadBtnClick);
    handle(m_diagnostics->clearButton(), &QToolButton::clicked, &TFCOMM::ClearBtnClick);
    handle(m_diagnostics->setFeatureButton(), &QPushButton::clicked, &TFCOMM::SetFeatureClick);
    handle(m_diagnostics->sendDataButton(), &QPushButton::clicked, &TFCOMM::SendDataClick);
}

void TFCOMM::useDevice(const DeviceChoice& device)
{
    // Only a cable instrument is handed to the cable; a serial port still names the journal's
    // source and the title.
    if (!device.isSerialPort())
        m_session->cable().chooseDevice(device);
    m_deviceName = device.text();
    // The journal is null when the window was made without a journal folder; then only the title
    // shows the device.
    if (RecordingJournal* journal = m_session->journal())
        journal->setSource(m_deviceName, JournalOrigin::Window);
    // The device's text is added to whatever title is set: a title T becomes "T - device".
    setWindowTitle(QStringLiteral("%1 - %2").arg(windowTitle(), device.text()));
}

void TFCOMM::startPublishing(const QString& brokerUrl, const QString& topicBranch)
{
    QString problem;
    // The loader both returns settings and fills `problem`.
    const std::optional<MqttSettings> settings =
        loadMqttSettings(defaultMqttConfigPath(), brokerUrl, problem, topicBranch);
    // A problem wins over any settings returned, so refused settings publish nothing.
    if (!problem.isEmpty())
        return m_messages.tell(QStringLiteral("Readings are not published to MQTT: %1").arg(problem), MessageTone::Warning);
    // No settings and no problem means no broker was named: nothing is published and nothing is
    // said. The device name is empty unless useDevice ran first.
    if (settings)
        m_session->startPublishing(*settings, m_deviceName, JournalOrigin::Window);
}

void TFCOMM::USBConClick()
{
    m_session->cable().connectOrDisconnect();
}

void TFCOMM::ReadBtnClick()
{
    m_session->cable().followReadButton();
}

void TFCOMM::ClearBtnClick()
{
    m_session->cable().clearHistory();
}

void TFCOMM::ConTimerTimer()
{
    m_session->cable().checkWatchdog();
}

void TFCOMM::SetFeatureClick()
{
    m_session->cable().sendFeatureReport();
}

void TFCOMM::SendUSBData(uint8_t value)
{
    m_session->cable().sendCommand(value);
}

void TFCOMM::SendDataClick()
{
    m_session->cable().sendPoll();
}
