#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veyra {

// The script that records a page listener in the page: the listener object
// and its per-event object are made on first use (without prototype, with
// only a value), then the listener's record `{target, handlerId}` is defined
// under its identifier as a configurable member. The event name must be
// valid (it is written between single quotes); the target is its JSON text,
// written as an object literal.
std::string listen_script(std::string_view event, std::string_view target_json,
                          std::uint32_t handler, std::uint32_t event_id);

// The script that hands one event to the page's delivery function with the
// identifiers of the listeners that receive it, in order.
std::string emit_script(std::string_view event, std::string_view payload_json,
                        std::span<const std::uint32_t> ids);

} // namespace veyra
