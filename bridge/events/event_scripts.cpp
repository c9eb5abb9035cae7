#include "bridge/events/event_scripts.h"

#include "bridge/core/page_scripts.h"
#include "bridge/core/script_templates.h"
#include "shell/core/script_template.h"

namespace veyra {
namespace {

// Both scripts are made for every listener and every event, so their
// templates are split once, and never destroyed: a script may still be made
// while the program exits.
const ScriptTemplate& listen_template =
    *new ScriptTemplate(one_line(script_templates::event_listen()),
                        {"listeners_object_name", "event", "event_id", "target", "handler_id"});

const ScriptTemplate& emit_template =
    *new ScriptTemplate(one_line(script_templates::event_emit()),
                        {"function_name", "event", "payload", "listener_ids"});

std::string comma_separated(std::span<const std::uint32_t> ids) {
    std::string list;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            list += ',';
        list += std::to_string(ids[i]);
    }
    return list;
}

} // namespace

std::string listen_script(std::string_view event, std::string_view target_json,
                          std::uint32_t handler, std::uint32_t event_id) {
    return listen_template.fill({listeners_object_name, event, std::to_string(event_id),
                                 target_json, std::to_string(handler)});
}

std::string emit_script(std::string_view event, std::string_view payload_json,
                        std::span<const std::uint32_t> ids) {
    return emit_template.fill({listeners_function_name, event, payload_json, comma_separated(ids)});
}

} // namespace veyra
