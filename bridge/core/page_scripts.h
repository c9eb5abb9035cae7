#pragma once

#include "shell/core/context.h"
#include "shell/core/result.h"
#include "shell/core/window_definition.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// Fixed names shared by the page scripts and the native side.
inline constexpr std::string_view os_name = "linux";
inline constexpr std::string_view fetch_channel_data_command = "plugin:__VEYRA_CHANNEL__|fetch";
inline constexpr std::string_view listeners_function_name =
    "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view listeners_object_name =
    "__internal_unstable_listeners_object_id__";

// The request sender with the invocation key; rendered once per process.
Result<std::string> render_request_sender(std::string_view invoke_key);

// The window and web-view labels as `metadata` of the internals object.
Result<std::string> render_metadata(std::string_view window_label, std::string_view webview_label);

struct InitializationBundleOptions {
    bool freeze_prototype = false;
    RequestPattern pattern = RequestPattern::brownfield;
    bool use_https_scheme = false;
    std::string_view invoke_key = {};
};

// The initialization bundle: prototype freeze, pattern, dispatcher, core
// and event delivery in one function scope.
Result<std::string> render_initialization_bundle(const InitializationBundleOptions& options);

// The delivery function of page events, and the body that removes a page
// listener's callback (given the names of the event and identifier in scope).
Result<std::string> render_event_delivery();
Result<std::string> render_listener_removal(std::string_view event_parameter,
                                            std::string_view event_id_parameter);

// The scripts that the families "path", "event" and "window" offer.
Result<std::string> render_path_family_script();
Result<std::string> render_event_family_script();
Result<std::string> render_drag_region_script();

// The keyboard and wheel zoom script.
Result<std::string> render_zoom_script();

// What the list of one web view is made from.
struct PageScriptInputs {
    std::string_view request_sender = {}; // already rendered with the key
    std::string_view invoke_key = {};
    bool freeze_prototype = false;
    RequestPattern pattern = RequestPattern::brownfield;
    // The families' own scripts, in registration order, not yet wrapped.
    std::span<const PageScript> family_scripts = {};
    std::span<const PageScript> global_api_scripts = {};
    std::string_view window_label = {};
    std::string_view webview_label = {};
    // From the web view's options.
    std::span<const PageScript> own_scripts = {};
    bool use_https_scheme = false;
    bool zoom_hotkeys = false;
};

// The scripts of one web view in the order they run: bootstrap, request
// sender, metadata, initialization bundle, family scripts, global page-API
// scripts, the web view's own scripts, and the zoom script when asked for.
// Fails only when a template value cannot be rendered.
Result<std::vector<PageScript>> build_page_scripts(const PageScriptInputs& inputs);

} // namespace veyra
