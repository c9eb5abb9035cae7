/*
 * Sets up the program: run gives the shell a definition whose context builder and start-up hook
 * come from this code, and the hook builds the single main window from the compiled-in
 * MainWindowDefinition. If its URL is not a valid absolute URL, the hook fails before any window
 * exists.
 */
#include "src/lib.h"

#include "config/app_config.h"
#include "shell/core/start_address.h"
#include "shell/gtk/window_builder.h"
#include "src/runtime.h"

namespace quendal {

veyra::Status create_main_window(veyra::Application& application) {
    MainWindowDefinition main;
    VEYRA_ASSIGN_OR_RETURN(url, veyra::normalize_absolute_url(main.url));
    veyra::WindowDefinition definition;
    definition.label = std::string(main.label);
    // The address is external because the URL has already been checked as absolute.
    definition.address = veyra::StartAddress{veyra::StartAddress::Kind::external, url};
    definition.window.title = std::string(main.title);
    definition.window.inner_width = main.inner_width;
    definition.window.inner_height = main.inner_height;
    VEYRA_RETURN_IF_ERROR(veyra::build_window(application, std::move(definition)));
    return {};
}

void run() {
    veyra::ProgramDefinition program;
    program.build_context = make_context;
    program.setup_hook = create_main_window;
    program.automation_identity = {"veyra-webview", 0, 1, 0};
    veyra::run_application(program);
}

} // namespace quendal
