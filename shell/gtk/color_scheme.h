#pragma once

#include "shell/core/lifecycle.h"
#include "shell/gtk/gobject_ptr.h"

#include <functional>
#include <gio/gio.h>
#include <optional>

namespace veyra {

// Follows the desktop's light or dark preference through the settings
// portal on the session bus. Without a bus it reads nothing and watches
// nothing; the program runs on.
class ColorSchemeWatcher {
public:
    using ChangeHandler = std::function<void(Theme)>;

    // Opens a private bus connection and subscribes to "SettingChanged".
    // Never fails: without a bus or match rule there is simply no watcher.
    explicit ColorSchemeWatcher(ChangeHandler on_change);
    ~ColorSchemeWatcher();
    ColorSchemeWatcher(const ColorSchemeWatcher&) = delete;
    ColorSchemeWatcher& operator=(const ColorSchemeWatcher&) = delete;

    // Reads the preference ("Read" of "color-scheme", blocking, 5000 ms):
    // dark for 1, light for any other value; nothing when it cannot be read.
    std::optional<Theme> read_preference() const;

private:
    static void on_setting_changed(GDBusConnection*, const char*, const char*, const char*,
                                   const char*, GVariant* parameters, gpointer self) noexcept;

    GObjectPtr<GDBusConnection> m_connection;
    guint m_subscription = 0;
    ChangeHandler m_on_change;
};

// The theme for a value of the portal's "color-scheme" setting.
Theme theme_from_color_scheme(GVariant* value);

// Applies the preference to the toolkit's "gtk-application-prefer-dark-theme".
void apply_toolkit_theme(Theme theme);

} // namespace veyra
