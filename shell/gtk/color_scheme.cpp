/*
 * Tracks the desktop's light or dark preference over a session bus connection of its own. The
 * constructor opens that connection, asks the bus to route the portal's SettingChanged signal to
 * it and subscribes. read_preference asks the portal directly, while the signal callback keeps
 * only the color-scheme key before calling the change handler. Both paths turn the portal's value
 * into a theme through theme_from_color_scheme.
 */
#include "shell/gtk/color_scheme.h"

#include <cstring>
#include <gtk/gtk.h>

namespace veyra {
namespace {

constexpr int portal_timeout_ms = 5000;
constexpr const char* portal_service = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance_namespace = "org.freedesktop.appearance";
constexpr const char* color_scheme_key = "color-scheme";

GObjectPtr<GDBusConnection> open_private_session_bus() {
    GErrorSlot error;
    // Resolving the address fails when no session bus is configured; the watcher then has no
    // connection and stays inert.
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!address)
        return nullptr;
    // A private connection must authenticate and register with the bus itself; both flags are
    // needed for it to act as an ordinary bus client.
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GErrorSlot connect_error;
    auto connection = adopt_gobject(g_dbus_connection_new_for_address_sync(
        address.get(), flags, nullptr, nullptr, connect_error.out()));
    if (connection)
        g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
    return connection;
}

// The subscription passes NO_MATCH_RULE, so without this explicit AddMatch the bus would not
// deliver SettingChanged to this connection at all.
bool add_match_rule(GDBusConnection* connection) {
    GErrorSlot error;
    GVariantPtr reply(g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "AddMatch",
        g_variant_new(
            "(s)",
            "type='signal',interface='org.freedesktop.portal.Settings',member='SettingChanged'"),
        nullptr, G_DBUS_CALL_FLAGS_NONE, portal_timeout_ms, nullptr, error.out()));
    return reply != nullptr;
}

} // namespace

Theme theme_from_color_scheme(GVariant* value) {
    // The portal wraps the value in one or more variants.
    GVariantPtr current(value ? g_variant_ref(value) : nullptr);
    while (current && g_variant_is_of_type(current.get(), G_VARIANT_TYPE_VARIANT))
        current.reset(g_variant_get_variant(current.get()));
    if (current && g_variant_is_of_type(current.get(), G_VARIANT_TYPE_UINT32) &&
        g_variant_get_uint32(current.get()) == 1)
        return Theme::dark;
    return Theme::light;
}

void apply_toolkit_theme(Theme theme) {
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-application-prefer-dark-theme",
                     theme == Theme::dark ? TRUE : FALSE, nullptr);
}

ColorSchemeWatcher::ColorSchemeWatcher(ChangeHandler on_change)
    : m_on_change(std::move(on_change)) {
    m_connection = open_private_session_bus();
    if (!m_connection)
        return;
    // Dropping the connection here makes read_preference return nothing as well, rather than
    // reading without watching.
    if (!add_match_rule(m_connection.get())) {
        m_connection.reset();
        return;
    }
    // Signals are delivered on the main context that subscribes: the main thread.
    m_subscription = g_dbus_connection_signal_subscribe(
        m_connection.get(), nullptr, settings_interface, "SettingChanged", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, on_setting_changed, this, nullptr);
}

ColorSchemeWatcher::~ColorSchemeWatcher() {
    // Unsubscribing before the connection is released keeps the callback from reaching a destroyed
    // watcher.
    if (m_connection && m_subscription)
        g_dbus_connection_signal_unsubscribe(m_connection.get(), m_subscription);
}

std::optional<Theme> ColorSchemeWatcher::read_preference() const {
    if (!m_connection)
        return std::nullopt;
    GErrorSlot error;
    GVariantPtr reply(g_dbus_connection_call_sync(
        m_connection.get(), portal_service, portal_path, settings_interface, "Read",
        g_variant_new("(ss)", appearance_namespace, color_scheme_key), nullptr,
        G_DBUS_CALL_FLAGS_NONE, portal_timeout_ms, nullptr, error.out()));
    // The reply's first child holds the value; an error, a timeout or an empty reply gives no
    // preference.
    if (!reply || g_variant_n_children(reply.get()) < 1)
        return std::nullopt;
    GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
    return theme_from_color_scheme(value.get());
}

void ColorSchemeWatcher::on_setting_changed(GDBusConnection*, const char*, const char*, const char*,
                                            const char*, GVariant* parameters,
                                            gpointer self) noexcept {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)")))
        return;
    const char* setting_namespace = nullptr;
    const char* key = nullptr;
    GVariant* raw_value = nullptr;
    // The strings are borrowed from parameters, but the variant comes back as a new reference,
    // which value adopts so it is released on every return path.
    g_variant_get(parameters, "(&s&sv)", &setting_namespace, &key, &raw_value);
    GVariantPtr value(raw_value);
    if (std::strcmp(setting_namespace, appearance_namespace) != 0 ||
        std::strcmp(key, color_scheme_key) != 0)
        return;
    auto* watcher = static_cast<ColorSchemeWatcher*>(self);
    if (watcher->m_on_change)
        watcher->m_on_change(theme_from_color_scheme(value.get()));
}

} // namespace veyra
