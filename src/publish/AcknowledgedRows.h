#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

// Which rows the broker has acknowledged, from the acknowledgements of the messages in flight:
// a recording counts as published up to its first row still unacknowledged, so that after an
// outage or a restart publishing goes on from there and no row is skipped, even if a later
// one was acknowledged first.
class AcknowledgedRows {
public:
    // The message `mid` carries the row `seq` of `recording`; rows are sent in order.
    void sent(int mid, int64_t recording, int64_t seq);
    // The broker acknowledged `mid`. Returns whether a recording's published count moved on.
    bool acknowledged(int mid);
    // The connection is gone: whatever was in flight is sent again on the next one.
    void forgetInFlight() { m_inFlight.clear(); }
    size_t inFlight() const { return m_inFlight.size(); }

    // Whether a recording's count moved on since takeMoved() was last called.
    bool moved() const { return !m_moved.empty(); }
    // The published count of each recording whose count moved on since the last call.
    std::map<int64_t, int64_t> takeMoved();

private:
    struct Message {
        int mid;
        int64_t recording;
        int64_t seq;
        bool acknowledged = false;
    };
    std::deque<Message> m_inFlight;   // oldest first
    std::map<int64_t, int64_t> m_moved;
};
