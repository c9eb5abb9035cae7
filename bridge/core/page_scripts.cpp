#include "bridge/core/page_scripts.h"

#include "bridge/core/script_templates.h"
#include "bridge/core/template.h"
#include "shell/core/prepared_template.h"

namespace veyra {
namespace {

std::string_view pattern_name(RequestPattern pattern) {
    switch (pattern) {
    case RequestPattern::brownfield:
        return "brownfield";
    case RequestPattern::isolation:
        return "isolation";
    }
    return "brownfield";
}

// A label written into a script as a JSON string literal.
Result<std::string> string_literal(std::string_view text) {
    return template_json(nlohmann::json(std::string(text)));
}

} // namespace

Result<std::string> render_request_sender(std::string_view invoke_key) {
    return render_template(
        script_templates::request_sender(),
        TemplateValues()
            .raw("process_ipc_message_fn", std::string(script_templates::payload_encoder()))
            .value("os_name", os_name)
            .value("fetch_channel_data_command", fetch_channel_data_command)
            .value("invoke_key", invoke_key));
}

Result<std::string> render_metadata(std::string_view window_label, std::string_view webview_label) {
    auto window = string_literal(window_label);
    if (!window)
        return Error{"the window label cannot be written into the page: " + window.error().message};
    auto webview = string_literal(webview_label);
    if (!webview)
        return Error{"the webview label cannot be written into the page: " +
                     webview.error().message};
    return render_template(
        script_templates::metadata(),
        TemplateValues().raw("window_label", *window).raw("webview_label", *webview));
}

Result<std::string> render_event_delivery() {
    return render_template(script_templates::event_delivery(),
                           TemplateValues()
                               .raw("function_name", std::string(listeners_function_name))
                               .raw("listeners_object_name", std::string(listeners_object_name)));
}

Result<std::string> render_listener_removal(std::string_view event_parameter,
                                            std::string_view event_id_parameter) {
    return render_template(script_templates::listener_removal(),
                           TemplateValues()
                               .raw("listeners_object_name", std::string(listeners_object_name))
                               .raw("event_parameter", std::string(event_parameter))
                               .raw("event_id_parameter", std::string(event_id_parameter)));
}

Result<std::string> render_initialization_bundle(const InitializationBundleOptions& options) {
    auto core =
        render_template(script_templates::core(),
                        TemplateValues()
                            .value("os_name", os_name)
                            .value("protocol_scheme", options.use_https_scheme ? "https" : "http")
                            .value("invoke_key", options.invoke_key));
    if (!core)
        return core.error();
    auto event = render_event_delivery();
    if (!event)
        return event.error();
    std::string freeze =
        options.freeze_prototype ? one_line(script_templates::freeze_prototype()) : std::string();
    auto pattern = render_template(
        script_templates::pattern(),
        TemplateValues().value("pattern", {{"pattern", pattern_name(options.pattern)}}));
    if (!pattern)
        return pattern.error();
    // No isolation frame exists in this program, so its origin is empty.
    auto dispatcher = render_template(script_templates::dispatcher(),
                                      TemplateValues().value("isolation_origin", ""));
    if (!dispatcher)
        return dispatcher.error();
    return render_template(script_templates::init_bundle(),
                           TemplateValues()
                               .raw("pattern_script", std::move(*pattern))
                               .raw("ipc_script", std::move(*dispatcher))
                               .raw("core_script", std::move(*core))
                               .raw("event_initialization_script", std::move(*event))
                               .raw("freeze_prototype", std::move(freeze)));
}

Result<std::string> render_path_family_script() {
    return render_template(script_templates::path_family(),
                           TemplateValues().value("sep", "/").value("delimiter", ":"));
}

Result<std::string> render_event_family_script() {
    auto removal = render_listener_removal("event", "eventId");
    if (!removal)
        return removal.error();
    return render_template(
        script_templates::event_family(),
        TemplateValues().raw("unregister_listener_function", "(event, eventId) => " + *removal));
}

Result<std::string> render_drag_region_script() {
    return render_template(script_templates::drag_region(),
                           TemplateValues().value("os_name", os_name));
}

Result<std::string> render_zoom_script() {
    return render_template(script_templates::zoom(), TemplateValues().value("os_name", os_name));
}

Result<std::vector<PageScript>> build_page_scripts(const PageScriptInputs& inputs) {
    std::vector<PageScript> scripts;
    scripts.push_back({std::string(script_templates::bootstrap()), true});
    scripts.push_back({std::string(inputs.request_sender), true});

    auto metadata = render_metadata(inputs.window_label, inputs.webview_label);
    if (!metadata)
        return metadata.error();
    scripts.push_back({std::move(*metadata), true});

    auto bundle = render_initialization_bundle({.freeze_prototype = inputs.freeze_prototype,
                                                .pattern = inputs.pattern,
                                                .use_https_scheme = inputs.use_https_scheme,
                                                .invoke_key = inputs.invoke_key});
    if (!bundle)
        return bundle.error();
    scripts.push_back({std::move(*bundle), true});

    // Each family's script gets a function scope of its own, so families
    // cannot see each other's local names.
    for (const auto& family : inputs.family_scripts) {
        auto scoped = render_template(one_line(script_templates::family_scope()),
                                      TemplateValues().raw("family_script", family.source));
        if (!scoped)
            return scoped.error();
        scripts.push_back({std::move(*scoped), family.top_frame_only});
    }
    for (const auto& script : inputs.global_api_scripts)
        scripts.push_back({script.source, true});
    for (const auto& script : inputs.own_scripts)
        scripts.push_back(script);

    if (inputs.zoom_hotkeys) {
        auto zoom = render_zoom_script();
        if (!zoom)
            return zoom.error();
        scripts.push_back({std::move(*zoom), true});
    }
    return scripts;
}

} // namespace veyra
