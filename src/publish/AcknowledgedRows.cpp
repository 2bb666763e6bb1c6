/*
 * Keeps sent messages in send order. A recording's published count moves forward only past a run
 * of acknowledged messages at the front, so an early acknowledgement of a later row waits for the
 * rows before it.
 */
#include "publish/AcknowledgedRows.h"

#include <algorithm>
#include <utility>

void AcknowledgedRows::sent(int mid, int64_t recording, int64_t seq)
{
    m_inFlight.push_back({mid, recording, seq});
}

bool AcknowledgedRows::acknowledged(int mid)
{
    // Acknowledgements come in order but for the odd one, so the search from the front is short.
    const auto found = std::find_if(m_inFlight.begin(), m_inFlight.end(),
                                    [mid](const Message& message) { return message.mid == mid; });
    // An unknown mid, such as one sent before forgetInFlight, changes nothing.
    if (found == m_inFlight.end())
        return false;
    found->acknowledged = true;
    bool moved = false;
    while (!m_inFlight.empty() && m_inFlight.front().acknowledged) {
        const Message& done = m_inFlight.front();
        // Adding 1 turns a row index into a count: once rows 0 to 4 of recording 7 are all
        // acknowledged, in any order, m_moved[7] becomes 5.
        m_moved[done.recording] = done.seq + 1;
        m_inFlight.pop_front();
        moved = true;
    }
    return moved;
}

std::map<int64_t, int64_t> AcknowledgedRows::takeMoved()
{
    return std::exchange(m_moved, {});
}
