#include "shell/core/loop_control.h"

namespace veyra {

// The first unvetoed answer fixes the exit code; later answers leave it as it is.
void LoopControl::exit_request_answered(std::optional<std::int32_t> requested_code, bool vetoed) {
    if (vetoed || m_exit_code)
        return;
    m_exit_code = requested_code.value_or(0);
}

} // namespace veyra
