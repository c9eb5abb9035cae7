#pragma once

#include "shell/core/command_family.h"
#include "shell/core/context.h"
#include "shell/core/lifecycle.h"
#include "shell/core/posted_text.h"
#include "shell/core/registry.h"
#include "shell/core/result.h"
#include "shell/gtk/color_scheme.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/uri_schemes.h"
#include "shell/gtk/web_context_store.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veyra {

class Window;
class WebView;

// The per-process application manager: the compiled-in context, the
// invocation key, the registries and the main loop. Every table has its own
// lock; toolkit work happens on the main thread only.
class Application {
public:
    using SetupHook = std::function<Status(Application&)>;
    using WindowEventObserver = std::function<void(const std::string& label, const WindowEvent&)>;
    // Told, on the main thread, that a document of the web view ended: what
    // it left behind goes with it.
    using PageEndObserver =
        std::function<void(const std::string& webview_label, DocumentId ended, PageEnd)>;
    // A text posted by page script to the message handler "ipc".
    using PageMessageHandler = std::function<void(WebView&, PostedText message)>;
    // The scripts every page of a new web view gets, made by the layer above
    // the shell (the bridge); the shell installs them.
    using PageScriptSource = std::function<Result<std::vector<PageScript>>(
        const std::string& window_label, const std::string& webview_label,
        const WebViewOptions& options)>;

    // `program_cache` is the program's own cache directory, when it has one
    // (use_program_cache_directory).
    Application(std::shared_ptr<const Context> context, std::string invoke_key,
                AutomationIdentity automation, std::optional<std::filesystem::path> program_cache);

    const Context& context() const { return *m_context; }
    const std::string& invoke_key() const { return m_invoke_key; }
    // Set before any web view is built.
    void set_page_script_source(PageScriptSource source) { m_page_scripts = std::move(source); }
    Result<std::vector<PageScript>> page_scripts(const std::string& window_label,
                                                 const std::string& webview_label,
                                                 const WebViewOptions& options) const;

    void attach_main_loop(std::shared_ptr<MainLoop> loop);
    MainLoop& main_loop() { return *m_main_loop; }
    void attach_color_scheme(std::unique_ptr<ColorSchemeWatcher> watcher) {
        m_color_scheme = std::move(watcher);
    }
    // The desktop preference, read anew (blocking); nothing without a portal.
    std::optional<Theme> read_desktop_theme() const;
    // Themes, on the main thread. A window's effective theme is its own,
    // else the application's, else the desktop's. A change restyles and
    // tells only the windows whose effective theme it changes.
    std::optional<Theme> app_theme() const { return m_app_theme; }
    Theme effective_theme(const Window& window) const;
    void set_app_theme(std::optional<Theme> theme);
    void set_window_theme(Window& window, std::optional<Theme> theme);
    // The desktop preference changed.
    void desktop_theme_changed(Theme theme);

    void set_setup_hook(SetupHook hook) { m_setup_hook = std::move(hook); }
    // Posted texts longer than `max_bytes` reach the handler as too long,
    // without being converted.
    void set_page_message_handler(std::size_t max_bytes, PageMessageHandler handler) {
        m_page_message_limit = max_bytes;
        m_page_message_handler = std::move(handler);
    }
    std::size_t page_message_limit() const { return m_page_message_limit; }
    void add_window_event_observer(WindowEventObserver observer);
    void add_page_end_observer(PageEndObserver observer);

    // The custom URI schemes every web view's context serves, in the order
    // they were added ("veyra", then "ipc"); the table has its own lock.
    void add_uri_scheme(std::string name, UriSchemeHandler handler);
    std::vector<std::pair<std::string, UriSchemeHandler>> uri_schemes() const;
    bool has_uri_scheme(std::string_view name) const;

    LabeledRegistry<Window>& windows() { return m_windows; }
    LabeledRegistry<WebView>& webviews() { return m_webviews; }
    // The web view with the label while it still shows `document`; nothing
    // once that document has ended.
    std::shared_ptr<WebView> webview_showing(const std::string& label, DocumentId document);
    FamilyRegistry& families() { return m_families; }
    SharedValues& shared_values() { return m_shared_values; }
    ResourceTable& resources() { return m_resources; }
    WebContextStore& web_contexts() { return m_web_contexts; }

    // Called by the shell on the main thread.
    void handle_lifecycle_event(const LifecycleEvent& event);
    void emit_window_event(const std::string& label, const WindowEvent& event);
    void emit_webview_event(const std::string& label, const DragDropEvent& event);
    void page_ended(const std::string& webview_label, DocumentId ended, PageEnd end);
    void window_destroyed(const std::string& label);
    void page_message(WebView& webview, PostedText message);
    bool navigation_allowed(const std::string& webview_label, const std::string& url);

private:
    void run_setup();
    void notify_families(const LifecycleEvent& event);
    void shutdown();
    // Gives every window its effective theme; `desktop` is the desktop's
    // preference when known, else it is read if needed.
    void update_themes(std::optional<Theme> desktop);
    // The same, with the desktop's preference read at most once (into
    // `desktop`) over several windows.
    Theme effective_theme(const Window& window, std::optional<Theme>& desktop) const;

    std::shared_ptr<const Context> m_context;
    std::string m_invoke_key;
    PageScriptSource m_page_scripts;
    std::shared_ptr<MainLoop> m_main_loop;
    std::unique_ptr<ColorSchemeWatcher> m_color_scheme;
    std::optional<Theme> m_app_theme;
    SetupHook m_setup_hook;
    PageMessageHandler m_page_message_handler;
    std::size_t m_page_message_limit = 0;

    mutable std::mutex m_schemes_lock;
    std::vector<std::pair<std::string, UriSchemeHandler>> m_uri_schemes;

    std::mutex m_observers_lock;
    std::vector<WindowEventObserver> m_window_observers;
    std::vector<PageEndObserver> m_page_end_observers;

    LabeledRegistry<Window> m_windows;
    LabeledRegistry<WebView> m_webviews;
    FamilyRegistry m_families;
    SharedValues m_shared_values;
    ResourceTable m_resources;
    WebContextStore m_web_contexts;
};

} // namespace veyra
