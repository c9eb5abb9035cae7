// The test host runs the same runtime and product configuration as the
// product binary, with a start address that tests choose
// (QUENDAL_TEST_START_URL), so pages on 127.0.0.1 can be the first page. Its
// context adds grants for the test command family "test", allowed from local
// content and from http://127.0.0.1 pages, so every answer path of the
// bridge can be exercised end to end. It also serves the scheme "bench", the
// floor against which bench/run measures the bridge. When
// QUENDAL_TEST_EVENT_LOG names a file, every file-drag report of its windows
// and every activated menu item is appended there as one JSON line, so tests
// can see what the shell took.

#include "access/core/access_policy.h"
#include "access/core/builtin_catalogs.h"
#include "access/families/menu_family.h"
#include "bridge/gtk/channel_host.h"
#include "config/app_config.h"
#include "shell/core/process_start.h"
#include "shell/core/start_address.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window_builder.h"
#include "src/lib.h"
#include "src/runtime.h"
#include "tests/host/bench_scheme.h"
#include "tests/host/test_family.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <variant>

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
    // The product never turns keyboard zoom on; the test host does, so the
    // zoom script can be tested.
    definition.webview.zoom_hotkeys = true;
    VEYRA_RETURN_IF_ERROR(veyra::build_window(application, std::move(definition)));
    return {};
}

veyra::Context make_test_context() {
    veyra::Context context = quendal::make_context();
    veyra::AccessPolicy policy = *veyra::access_policy_of(context);
    auto local_pages = veyra::GrantContext{veyra::GrantContext::Kind::local, "", nullptr};
    const char* remote_source = "http://127.0.0.1:*/*";
    auto remote_pages = veyra::GrantContext{
        veyra::GrantContext::Kind::remote, remote_source,
        std::make_shared<veyra::UrlPattern>(*veyra::UrlPattern::compile(remote_source))};
    auto grant = [&](const std::string& command) {
        policy.allowed[command] = {{local_pages, {}, {"*"}, std::nullopt},
                                   {remote_pages, {}, {"*"}, std::nullopt}};
    };
    for (const auto& command : quendal_test::test_command_texts())
        grant(command);
    for (const auto& command : veyra::builtin_command_texts())
        grant(command);
    context.access_policy = std::make_shared<const veyra::AccessPolicy>(std::move(policy));
    return context;
}

const char* drag_kind_name(veyra::DragDropEvent::Kind kind) {
    switch (kind) {
    case veyra::DragDropEvent::Kind::enter:
        return "enter";
    case veyra::DragDropEvent::Kind::over:
        return "over";
    case veyra::DragDropEvent::Kind::drop:
        return "drop";
    case veyra::DragDropEvent::Kind::leave:
        return "leave";
    }
    return "unknown";
}

// Appends one line to the event log. The file is opened for each line and
// closed again, so a test reading it meanwhile finds every report made so
// far without the program having to end first. Reports come from inside the
// toolkit's signal handlers, where no exception may escape; a report that
// cannot be written is lost.
void append_log_line(const std::string& path, const nlohmann::json& line) {
    try {
        std::ofstream out(path, std::ios::app);
        out << line.dump() << '\n';
    } catch (...) {
    }
}

// One line per file-drag report and per activated menu item.
void add_event_log(veyra::Application& application) {
    const char* log_path = std::getenv("QUENDAL_TEST_EVENT_LOG");
    if (!log_path || !*log_path)
        return;
    application.add_window_event_observer(
        [path = std::string(log_path)](const std::string&, const veyra::WindowEvent& event) {
            const auto* drag = std::get_if<veyra::window_events::DragDrop>(&event);
            if (!drag)
                return;
            append_log_line(path, {{"kind", drag_kind_name(drag->drag.kind)},
                                   {"paths", drag->drag.paths},
                                   {"x", drag->drag.x},
                                   {"y", drag->drag.y}});
        });
    if (auto menus = application.shared_values().get<veyra::MenuActivations>())
        menus->add_observer([path = std::string(log_path)](const veyra::MenuActivation& item) {
            append_log_line(
                path,
                {{"kind", "menu"}, {"id", item.id}, {"rid", item.rid}, {"window", item.window}});
        });
}

veyra::Status register_test_family(veyra::Application& application) {
    add_event_log(application);
    application.families().add(std::make_shared<quendal_test::TestFamily>(
        [&application](const std::string& label,
                       veyra::DocumentId document) -> std::shared_ptr<veyra::ChannelHost> {
            auto webview = application.webview_showing(label, document);
            if (!webview)
                return nullptr;
            return veyra::make_channel_host(application, *webview, document);
        }));
    // The benchmark's floor: a bare scheme in the same web context as the
    // transport. Schemes must be known before the first web view is built.
    quendal_test::add_bench_scheme(application);
    return {};
}

} // namespace

int main() {
    veyra::prepare_process();
    veyra::ProgramDefinition program;
    program.build_context = make_test_context;
    program.register_extra_families = register_test_family;
    program.setup_hook = create_test_window;
    program.automation_identity = {"veyra-webview", 0, 1, 0};
    veyra::run_application(program);
}
