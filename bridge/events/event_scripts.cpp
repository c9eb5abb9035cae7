#include "bridge/events/event_scripts.h"

#include "bridge/core/page_scripts.h"

namespace veyra {

std::string listen_script(std::string_view event, std::string_view target_json,
                          std::uint32_t handler, std::uint32_t event_id) {
    const std::string object = "window['" + std::string(listeners_object_name) + "']";
    const std::string for_event = "listeners['" + std::string(event) + "']";
    std::string script = "(function () { if (" + object + " === undefined) { ";
    script += "Object.defineProperty(window, '" + std::string(listeners_object_name) +
              "', { value: Object.create(null) }); } ";
    script += "const listeners = " + object + "; ";
    script += "if (" + for_event + " === undefined) { ";
    script += "Object.defineProperty(listeners, '" + std::string(event) +
              "', { value: Object.create(null) }); } ";
    script += "Object.defineProperty(" + for_event + ", " + std::to_string(event_id) +
              ", { value: { target: " + std::string(target_json) +
              ", handlerId: " + std::to_string(handler) + " }, configurable: true }); })()";
    return script;
}

std::string emit_script(std::string_view event, std::string_view payload_json,
                        std::span<const std::uint32_t> ids) {
    std::string list = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            list += ',';
        list += std::to_string(ids[i]);
    }
    list += ']';
    return "(function () { const fn = window['" + std::string(listeners_function_name) +
           "']; fn && fn({event: '" + std::string(event) +
           "', payload: " + std::string(payload_json) + "}, " + list + ") })()";
}

} // namespace veyra
