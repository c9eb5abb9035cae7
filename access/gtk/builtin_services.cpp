/*
 * Gathers what the built-in families need from the running toolkit application: the app's name,
 * version, identifier and bundle type, the default window icon, the resource table, an application
 * control object and a pixbuf-based image decoder. The control object and the resource table
 * pointer both refer into the application, so the application must outlive the services returned
 * here.
 */
#include "access/gtk/builtin_services.h"

#include "access/gtk/pixbuf_decoding.h"
#include "shell/gtk/application.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/window.h"

namespace veyra {
namespace {

// Application-wide operations on the toolkit; the commands that ask for them
// run on the main thread.
class ToolkitAppControl final : public AppControl {
public:
    explicit ToolkitAppControl(Application& application) : m_application(application) {}

    void show_windows() override {
        for_each_window([](GtkWidget* window) { gtk_widget_show(window); });
    }
    void hide_windows() override {
        for_each_window([](GtkWidget* window) { gtk_widget_hide(window); });
    }
    void set_theme(std::optional<Theme> theme) override { m_application.set_app_theme(theme); }
    void request_exit(std::int32_t code) override { veyra::request_exit(code); }

private:
    // Walks a snapshot of the window registry, so an action that adds or removes windows cannot
    // disturb the loop; windows that have no toolkit toplevel are skipped.
    template <typename Action> void for_each_window(Action action) {
        for (auto& window : m_application.windows().snapshot())
            if (GtkWindow* toplevel = window->gtk_window())
                action(GTK_WIDGET(toplevel));
    }

    Application& m_application;
};

// The bundle type is fixed at build time; when the definition is absent or is an empty string, the
// app reports no bundle type at all.
std::optional<std::string> compiled_bundle_type() {
#ifdef QUENDAL_BUNDLE_TYPE
    std::string_view type = QUENDAL_BUNDLE_TYPE;
    if (!type.empty())
        return std::string(type);
#endif
    return std::nullopt;
}

} // namespace

BuiltinFamilyServices builtin_family_services(Application& application,
                                              std::shared_ptr<PathEnvironment> path_environment) {
    const Context& context = application.context();
    BuiltinFamilyServices services;
    services.app.name = context.identity.package_name;
    services.app.version = to_string(context.identity.version);
    services.app.identifier = context.settings.identifier;
    services.app.bundle_type = compiled_bundle_type();
    services.app.default_window_icon = context.default_window_icon;
    // Both the identifier and the package name are passed as directory names.
    services.directory_names = {context.settings.identifier, context.identity.package_name};
    services.path_environment = std::move(path_environment);
    services.resources = &application.resources();
    services.app_control = std::make_shared<ToolkitAppControl>(application);
    services.image_decoder = make_pixbuf_decoder();
    return services;
}

} // namespace veyra
