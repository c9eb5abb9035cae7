#include "src/runtime.h"

#include "access/core/access_policy.h"
#include "access/families/builtin_families.h"
#include "access/gtk/builtin_services.h"
#include "access/gtk/desktop_menus.h"
#include "access/gtk/request_authorizer.h"
#include "access/gtk/toolkit_shell.h"
#include "bridge/channels/channel_family.h"
#include "bridge/core/invoke_key.h"
#include "bridge/core/page_scripts.h"
#include "bridge/gtk/channel_host.h"
#include "bridge/gtk/page_events.h"
#include "bridge/gtk/request_transport.h"
#include "shell/core/allocator_tuning.h"
#include "shell/core/fatal.h"
#include "shell/core/process_start.h"
#include "shell/core/program_cache.h"
#include "shell/core/scheme_names.h"
#include "shell/gtk/application.h"

#include <cstdlib>
#include <optional>

namespace veyra {
namespace {

constexpr const char* context_thread_name = "generated veyra context creation";
constexpr std::size_t context_thread_stack = 8 * 1024 * 1024;

std::shared_ptr<const Context> build_context_on_own_thread(const ProgramDefinition& program) {
    std::optional<Context> built;
    auto run = run_on_named_thread(context_thread_name, context_thread_stack,
                                   [&] { built.emplace(program.build_context()); });
    if (!run.creation_error.empty())
        fatal("unable to create thread with 8MiB stack: " + run.creation_error);
    if (run.outcome == ThreadOutcome::failed || !built) {
        write_error_line("the generated Veyra `Context` panicked during creation");
        std::_Exit(fatal_exit_status);
    }
    return std::make_shared<const Context>(std::move(*built));
}

// The bridge's scripts for one web view, then its own. The settings of this
// runtime provide no global page-API scripts.
Application::PageScriptSource page_script_source(Application& application,
                                                 std::string request_sender) {
    return [&application, request_sender = std::move(request_sender)](
               const std::string& window_label, const std::string& webview_label,
               const WebViewOptions& options) {
        const SecuritySettings& security = application.context().settings.security;
        std::vector<PageScript> family_scripts = application.families().page_scripts();
        return build_page_scripts({.request_sender = request_sender,
                                   .invoke_key = application.invoke_key(),
                                   .freeze_prototype = security.freeze_prototype,
                                   .pattern = security.pattern,
                                   .family_scripts = family_scripts,
                                   .global_api_scripts = {},
                                   .window_label = window_label,
                                   .webview_label = webview_label,
                                   .own_scripts = options.own_scripts,
                                   .use_https_scheme = options.use_https_scheme,
                                   .zoom_hotkeys = options.zoom_hotkeys});
    };
}

// Builds the application; its authorization entry comes back, for the end.
Result<std::shared_ptr<RequestAuthorizer>>
build_application(Application& application, const ProgramDefinition& program,
                  std::shared_ptr<PathEnvironment> path_environment) {
    auto loop = MainLoop::create(application.context().settings.gtk_app_id_from_identifier,
                                 application.context().settings.identifier.c_str());
    set_process_main_loop(loop);
    application.attach_main_loop(loop);
    application.attach_color_scheme(std::make_unique<ColorSchemeWatcher>(
        [&application](Theme theme) { application.desktop_theme_changed(theme); }));
    // The event system first: the families and the shell's window events
    // reach the pages through it.
    auto services = builtin_family_services(application, std::move(path_environment));
    services.events = install_page_events(application);
    auto shell = std::make_shared<ToolkitShell>(application);
    services.window_shell = shell;
    services.webview_shell = shell;
    // Activated menu items are told to whoever asks the shared values.
    auto menu_activations = std::make_shared<MenuActivations>();
    application.shared_values().put(menu_activations);
    services.menu_shell = std::make_shared<DesktopMenus>(application, menu_activations);
    VEYRA_RETURN_IF_ERROR(register_builtin_families(application.families(), services));
    if (program.register_extra_families)
        VEYRA_RETURN_IF_ERROR(program.register_extra_families(application));
    // The channel family, always last.
    application.families().add(
        std::make_shared<ChannelFamily>(install_channel_data_queue(application)));
    for (auto& family : application.families().snapshot()) {
        auto settings =
            application.context().settings.plugin_settings.find(std::string(family->name()));
        nlohmann::json entry = settings == application.context().settings.plugin_settings.end()
                                   ? nlohmann::json()
                                   : settings->second;
        VEYRA_RETURN_IF_ERROR(family->initialize(entry));
    }
    // Every web view's context serves the local scheme and the transport.
    application.add_uri_scheme(std::string(local_scheme),
                               local_asset_handler(application.context()));
    auto policy = access_policy_of(application.context());
    auto authorizer =
        std::make_shared<RequestAuthorizer>(application, policy, program.app_commands);
    install_request_transport(application, authorizer);
    return authorizer;
}

} // namespace

void run_application(const ProgramDefinition& program) {
    // The path commands answer from the environment the user started the
    // program with, before the program puts its own cache directory in it.
    auto path_environment = std::make_shared<PathEnvironment>(capture_path_environment());
    tune_allocator_for_request_bodies();
    auto key = generate_invoke_key();
    if (!key.ok())
        fatal(key.error);
    auto request_sender = render_request_sender(key.key);
    if (!request_sender)
        fatal("failed to prepare the page scripts: " + request_sender.error().message);

    auto context = build_context_on_own_thread(program);
    // Now that the identifier is known, and before the toolkit starts or any
    // thread of the application does.
    auto program_cache = use_program_cache_directory(context->settings.identifier);
    auto application = std::make_shared<Application>(context, key.key, program.automation_identity,
                                                     std::move(program_cache));
    application->set_page_script_source(
        page_script_source(*application, std::move(*request_sender)));
    application->set_setup_hook(program.setup_hook);
    auto authorizer = build_application(*application, program, std::move(path_environment));
    if (!authorizer)
        fatal("error while running veyra application: " + authorizer.error().message);

    int status = application->main_loop().run();
    // The process ends here; the application and its windows go with it,
    // after the warnings still held back are written.
    (*authorizer)->write_held_back_lines();
    std::exit(status);
}

} // namespace veyra
