#pragma once

#include <string_view>

// The page scripts' templates, embedded from bridge/scripts/*.js when the
// program is built. Each view lives for the whole run.
namespace veyra::script_templates {

std::string_view bootstrap();
std::string_view request_sender();
std::string_view payload_encoder();
std::string_view metadata();
std::string_view init_bundle();
std::string_view pattern();
std::string_view dispatcher();
std::string_view core();
std::string_view event_delivery();
std::string_view listener_removal();
std::string_view path_family();
std::string_view event_family();
std::string_view drag_region();
std::string_view zoom();
std::string_view event_listen();
std::string_view event_emit();
std::string_view callback_run();
std::string_view callback_json_parse();
std::string_view channel_fetch();
std::string_view channel_message();
std::string_view channel_end();
std::string_view channel_bytes();
std::string_view console_error();
std::string_view freeze_prototype();
std::string_view family_scope();

} // namespace veyra::script_templates
