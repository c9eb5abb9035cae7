#pragma once

#include <optional>

namespace veyra {

// One on/off state of a window that the program asks the window system for
// (maximized, full screen), until the window system reports it.
//
// A Wayland compositor may drop a request that arrives after the program has
// acknowledged the previous state change but before it has drawn the frame
// that shows it: the compositor still compares against the state of the last
// frame and takes the request for one that changes nothing. So after every
// reported change, once the next frame is out, a request that is still not
// met is made once more.
class RequestedState {
public:
    // The program asked for the state to be `on`.
    void requested(bool on) {
        m_wanted = on;
        m_repeated = false;
    }

    // The window system reported the state as `on`. A request it meets is done.
    void reported(bool on) {
        if (m_wanted == on)
            m_wanted.reset();
        m_settling = true;
    }

    // The first frame after a report is out. Answers the request to make again
    // (at most once per request), if the window system has not met it.
    std::optional<bool> frame_drawn(bool current) {
        if (!m_settling)
            return std::nullopt;
        m_settling = false;
        if (!m_wanted || *m_wanted == current || m_repeated)
            return std::nullopt;
        m_repeated = true;
        return m_wanted;
    }

    // What the state will be once the window system has answered: the open
    // request, else the current state.
    bool expected(bool current) const { return m_wanted.value_or(current); }

    // Whether a report is waiting for its frame.
    bool settling() const { return m_settling; }

private:
    std::optional<bool> m_wanted;
    bool m_repeated = false;
    bool m_settling = false;
};

} // namespace veyra
