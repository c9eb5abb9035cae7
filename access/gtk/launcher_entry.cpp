/*
 * Emits one D-Bus signal on the session bus that carries only the launcher properties the caller
 * set, so a dock updates the application's entry. Each call opens its own bus connection and packs
 * the chosen properties into an a{sv} dictionary. The application is named twice from its
 * configured identifier: once as the desktop-entry URI inside the signal, and once as the object
 * path it is sent from.
 */
#include "access/gtk/launcher_entry.h"

#include "shell/core/glib_ptr.h"
#include "shell/gtk/application.h"
#include "shell/gtk/gobject_ptr.h"

#include <gio/gio.h>

namespace veyra {
namespace {

constexpr const char* launcher_interface = "com.canonical.Unity.LauncherEntry";

// The object path docks do not read; one per application keeps senders apart.
std::string object_path_of(const std::string& identifier) {
    // Each character that is not an ASCII letter or digit becomes an underscore, which keeps the
    // path a valid D-Bus object path; the identifier "org.example.app" gives
    // "/org_example_app/LauncherEntry".
    std::string path = "/";
    for (char c : identifier)
        path += g_ascii_isalnum(c) ? c : '_';
    return path + "/LauncherEntry";
}

} // namespace

Result<nlohmann::json> send_launcher_update(Application& application,
                                            const LauncherUpdate& update) {
    GErrorSlot error;
    // When the connection fails, the error slot holds the bus's message, which becomes the text of
    // the returned error.
    auto connection = adopt_gobject(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!connection)
        return Error{std::string("the session bus cannot be reached: ") + error.message()};

    GVariantBuilder properties;
    // Only members the caller set add an entry, so an update with nothing set sends an empty
    // dictionary.
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    if (update.progress_visible)
        g_variant_builder_add(&properties, "{sv}", "progress-visible",
                              g_variant_new_boolean(*update.progress_visible));
    if (update.progress)
        g_variant_builder_add(&properties, "{sv}", "progress",
                              g_variant_new_double(*update.progress));
    if (update.count_visible)
        g_variant_builder_add(&properties, "{sv}", "count-visible",
                              g_variant_new_boolean(*update.count_visible));
    if (update.count)
        g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(*update.count));

    const std::string& identifier = application.context().settings.identifier;
    std::string app_uri = "application://" + identifier + ".desktop";
    GErrorSlot emit_error;
    // Passing the builder to g_variant_new ends it and takes its contents, so it needs no separate
    // clearing.
    bool sent = g_dbus_connection_emit_signal(
        connection.get(), nullptr, object_path_of(identifier).c_str(), launcher_interface, "Update",
        g_variant_new("(sa{sv})", app_uri.c_str(), &properties), emit_error.out());
    if (!sent)
        return Error{std::string("the launcher entry cannot be updated: ") + emit_error.message()};
    // Flushing waits until the signal has left the process, so an update sent just before the
    // program ends still reaches the bus; a failure of the flush itself is ignored.
    g_dbus_connection_flush_sync(connection.get(), nullptr, nullptr);
    return nlohmann::json(nullptr);
}

} // namespace veyra
