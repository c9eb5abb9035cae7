/*
 * Renders the page scripts from the embedded templates and puts them in the order a web view runs
 * them. Each renderer pairs a template with its placeholder names, then calls render with
 * TemplateValue entries (JSON values or text) or fill with ready strings. A failed rendering comes
 * back as a Result error, and VEYRA_ASSIGN_OR_RETURN passes the first one up unchanged.
 * build_page_scripts runs the renderers it needs and appends the caller's family, global and own
 * scripts after them.
 */
#include "bridge/core/page_scripts.h"

#include "bridge/core/script_templates.h"
#include "shell/core/script_literals.h"
#include "shell/core/script_template.h"

namespace veyra {
namespace {

std::string_view pattern_name(RequestPattern pattern) {
    switch (pattern) {
    case RequestPattern::brownfield:
        return "brownfield";
    case RequestPattern::isolation:
        return "isolation";
    }
    // Reached only for a value outside the two enumerators, which then counts as brownfield.
    return "brownfield";
}

// A label written into a script as a JSON string literal.
Result<std::string> string_literal(std::string_view text) {
    // This fails for a label that is not valid UTF-8, so such a label stops the metadata script.
    return template_json(nlohmann::json(std::string(text)));
}

} // namespace

Result<std::string> render_request_sender(std::string_view invoke_key) {
    // The payload encoder's source goes in as script text for process_ipc_message_fn; the other
    // three values are written as JSON.
    return ScriptTemplate(
               script_templates::request_sender(),
               {"process_ipc_message_fn", "os_name", "fetch_channel_data_command", "invoke_key"})
        .render({TemplateValue::text(script_templates::payload_encoder()),
                 TemplateValue::json(os_name), TemplateValue::json(fetch_channel_data_command),
                 TemplateValue::json(invoke_key)});
}

Result<std::string> render_metadata(std::string_view window_label, std::string_view webview_label) {
    // Each label is converted on its own, so the error says which of the two could not be written.
    auto window = string_literal(window_label);
    if (!window)
        return Error{"the window label cannot be written into the page: " + window.error().message};
    auto webview = string_literal(webview_label);
    if (!webview)
        return Error{"the webview label cannot be written into the page: " +
                     webview.error().message};
    // The labels are already JSON string literals, so fill puts them in without further
    // conversion.
    return ScriptTemplate(script_templates::metadata(), {"window_label", "webview_label"})
        .fill({*window, *webview});
}

Result<std::string> render_event_delivery() {
    return ScriptTemplate(script_templates::event_delivery(),
                          {"function_name", "listeners_object_name"})
        .fill({listeners_function_name, listeners_object_name});
}

Result<std::string> render_listener_removal(std::string_view event_parameter,
                                            std::string_view event_id_parameter) {
    return ScriptTemplate(script_templates::listener_removal(),
                          {"listeners_object_name", "event_parameter", "event_id_parameter"})
        .fill({listeners_object_name, event_parameter, event_id_parameter});
}

Result<std::string> render_initialization_bundle(const InitializationBundleOptions& options) {
    // The core script learns the page's protocol scheme: "https" when use_https_scheme is set,
    // otherwise "http".
    VEYRA_ASSIGN_OR_RETURN(
        core, ScriptTemplate(script_templates::core(), {"os_name", "protocol_scheme"})
                  .render({TemplateValue::json(os_name),
                           TemplateValue::json(options.use_https_scheme ? "https" : "http")}));
    VEYRA_ASSIGN_OR_RETURN(event, render_event_delivery());
    // When freezing is off the placeholder is filled with an empty string, so the bundle carries
    // no freeze code.
    std::string freeze =
        options.freeze_prototype ? one_line(script_templates::freeze_prototype()) : std::string();
    // The pattern goes in as an object, e.g. isolation becomes {"pattern":"isolation"}.
    VEYRA_ASSIGN_OR_RETURN(
        pattern, ScriptTemplate(script_templates::pattern(), {"pattern"})
                     .render({TemplateValue::json({{"pattern", pattern_name(options.pattern)}})}));
    // No isolation frame exists in this program, so its origin is empty.
    VEYRA_ASSIGN_OR_RETURN(dispatcher,
                           ScriptTemplate(script_templates::dispatcher(), {"isolation_origin"})
                               .render({TemplateValue::json("")}));
    // The values are matched to the names by position: the dispatcher fills ipc_script, and the
    // freeze text may be empty.
    return ScriptTemplate(script_templates::init_bundle(),
                          {"pattern_script", "ipc_script", "core_script",
                           "event_initialization_script", "freeze_prototype"})
        .fill({pattern, dispatcher, core, event, freeze});
}

Result<std::string> render_path_family_script() {
    return ScriptTemplate(script_templates::path_family(), {"sep", "delimiter"})
        .render({TemplateValue::json("/"), TemplateValue::json(":")});
}

Result<std::string> render_event_family_script() {
    // The parameter names given here must match those of the arrow function below, since the
    // removal body refers to them as event and eventId.
    VEYRA_ASSIGN_OR_RETURN(removal, render_listener_removal("event", "eventId"));
    return ScriptTemplate(script_templates::event_family(), {"unregister_listener_function"})
        .fill({"(event, eventId) => " + removal});
}

Result<std::string> render_drag_region_script() {
    return ScriptTemplate(script_templates::drag_region(), {"os_name"})
        .render({TemplateValue::json(os_name)});
}

Result<std::string> render_zoom_script() {
    return ScriptTemplate(script_templates::zoom(), {"os_name"})
        .render({TemplateValue::json(os_name)});
}

Result<std::vector<PageScript>> build_page_scripts(const PageScriptInputs& inputs) {
    std::vector<PageScript> scripts;
    // The bootstrap comes first and the already rendered request sender second; both are set for
    // the top frame only, as is each script here that does not carry its own flag.
    scripts.push_back({std::string(script_templates::bootstrap()), true});
    scripts.push_back({std::string(inputs.request_sender), true});

    VEYRA_ASSIGN_OR_RETURN(metadata, render_metadata(inputs.window_label, inputs.webview_label));
    scripts.push_back({std::move(metadata), true});

    VEYRA_ASSIGN_OR_RETURN(
        bundle, render_initialization_bundle({.freeze_prototype = inputs.freeze_prototype,
                                              .pattern = inputs.pattern,
                                              .use_https_scheme = inputs.use_https_scheme,
                                              .invoke_key = inputs.invoke_key}));
    scripts.push_back({std::move(bundle), true});

    // Each family's script gets a function scope of its own, so families
    // cannot see each other's local names.
    const ScriptTemplate family_scope(one_line(script_templates::family_scope()),
                                      {"family_script"});
    // Family scripts keep their own top_frame_only flag, and their order follows the span, i.e.
    // registration order.
    for (const auto& family : inputs.family_scripts)
        scripts.push_back({family_scope.fill({family.source}), family.top_frame_only});
    for (const auto& script : inputs.global_api_scripts)
        scripts.push_back({script.source, true});
    // The web view's own scripts are copied unchanged, with their own flag.
    for (const auto& script : inputs.own_scripts)
        scripts.push_back(script);

    // The zoom script is added only on request and is always the last script.
    if (inputs.zoom_hotkeys) {
        VEYRA_ASSIGN_OR_RETURN(zoom, render_zoom_script());
        scripts.push_back({std::move(zoom), true});
    }
    return scripts;
}

} // namespace veyra
