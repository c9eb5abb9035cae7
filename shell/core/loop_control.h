#pragma once

#include <cstdint>
#include <optional>

namespace veyra {

// The main loop's control value: keep waiting for events, or end the run
// with an exit status.
class LoopControl {
public:
    bool should_exit() const { return m_exit_code.has_value(); }
    std::optional<std::int32_t> exit_code() const { return m_exit_code; }

    // The exit-requested event was answered: without a veto the run ends with
    // the requested code, or 0 when the request carried none.
    void exit_request_answered(std::optional<std::int32_t> requested_code, bool vetoed);

private:
    std::optional<std::int32_t> m_exit_code;
};

} // namespace veyra
