/*
 * Stands in for the window's panels in the recorder: one object serves every panel port of the
 * session and turns its calls into the callbacks the recorder sets.
 */
#include "headless/HeadlessPanels.h"

#include "link/ReportFramer.h"

HeadlessPanels::HeadlessPanels(const RecordOptions& options)
    : m_options(options), m_sampling(options.intervalSeconds.has_value())
{
}

SessionPorts HeadlessPanels::ports(UserMessages& messages)
{
    return {*this, *this, *this, *this, *this, *this, *this, *this, *this, messages};
}

QByteArray HeadlessPanels::intervalText() const
{
    return QByteArray::number(m_options.intervalSeconds.value_or(0));
}

void HeadlessPanels::releaseConnectToggle()
{
    // std::exchange clears the toggle and returns its old value, so onConnectionLost fires once
    // per lost connection, not on repeated releases.
    const bool wasConnected = std::exchange(m_connect, false);
    if (wasConnected && onConnectionLost)
        onConnectionLost();
}

void HeadlessPanels::setCurrentDeviceRow(int row)
{
    m_selectedRow = row;
    if (onDeviceChosen)
        onDeviceChosen();
}

void HeadlessPanels::showFrameText(const QByteArray& frame)
{
    // Only a download run that is still connected ends on the framer's end mark; other frames are
    // ignored.
    if (m_options.download && m_connect && endsDownload(frame) && onDownloadEnd)
        onDownloadEnd();
}
