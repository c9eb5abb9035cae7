// The test host runs the same runtime and product configuration as the
// product binary, with a start address that tests choose
// (QUENDAL_TEST_START_URL), so pages on 127.0.0.1 can be the first page.

#include "config/app_config.h"
#include "shell/core/process_start.h"
#include "shell/core/start_address.h"
#include "shell/gtk/runtime.h"
#include "shell/gtk/window_builder.h"
#include "src/lib.h"

#include <cstdlib>

namespace {

veyra::Status create_test_window(veyra::Application& application) {
    const char* start = std::getenv("QUENDAL_TEST_START_URL");
    if (!start || !*start)
        return quendal::create_main_window(application);
    veyra::WindowDefinition definition;
    definition.label = "main";
    definition.address = veyra::StartAddress{veyra::StartAddress::Kind::external, start};
    definition.window.title = "Quendal";
    definition.window.inner_width = 1200;
    definition.window.inner_height = 800;
    auto window = veyra::build_window(application, std::move(definition));
    if (!window)
        return window.error();
    return {};
}

} // namespace

int main() {
    veyra::prepare_process();
    veyra::ProgramDefinition program;
    program.build_context = quendal::make_context;
    program.setup_hook = create_test_window;
    program.automation_identity = {"veyra-webview", 0, 1, 0};
    veyra::run_application(program);
}
