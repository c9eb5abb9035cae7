// Reads event names and event targets out of arbitrary request bodies the way
// the event family's commands read their arguments, and uses what was read.
#include "bridge/events/event_name.h"
#include "bridge/events/event_target.h"
#include "bridge/transport/json_text.h"
#include "shell/core/command_arguments.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace veyra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The raw text as a name, as a native emit would check it.
    if (!is_valid_event_name(text))
        invalid_event_name_error(text);

    auto parsed = parse_json(text);
    if (!parsed)
        return 0;
    RequestBody body = std::move(*parsed);
    CommandArguments arguments("listen", body);
    if (auto event = arguments.required<std::string>("event"); event)
        is_valid_event_name(*event);
    auto target = arguments.required<EventTarget>("target");
    auto other = arguments.optional<EventTarget>("other");
    if (!target || !other)
        return 0;
    // What was read can be written back and compared.
    std::string written = event_target_json(*target);
    auto reread = parse_json(written);
    if (!reread || reread->get<EventTarget>() != *target)
        __builtin_trap();
    if (*other) {
        emit_target_matches(*target, **other);
        emit_target_matches(**other, *target);
    }
    window_event_matches(target->label, *target);
    return 0;
}
