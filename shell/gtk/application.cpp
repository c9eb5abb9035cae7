/*
 * Application is the hub that the GTK windows and web views report to. It holds the windows, web
 * views and families, the registered URI schemes and observers, and the application's theme. The
 * main loop drives it through lifecycle events: Started builds the configured windows, sets up the
 * assets and runs the setup hook, and Shutdown clears the resources. The observer lists and the
 * schemes are guarded by locks and copied before use. A theme is taken from the window first, then
 * the application, then the desktop, and the process-wide toolkit theme follows the windows that
 * change.
 */
#include "shell/gtk/application.h"

#include "shell/core/fatal.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"
#include "shell/gtk/window_builder.h"

namespace veyra {

// The web contexts are built here, once, with the results of automation_requested_by_environment()
// and check_web_process_sandbox().
Application::Application(std::shared_ptr<const Context> context, std::string invoke_key,
                         AutomationIdentity automation,
                         std::optional<std::filesystem::path> program_cache)
    : m_context(std::move(context)), m_invoke_key(std::move(invoke_key)),
      m_web_contexts(std::move(automation), automation_requested_by_environment(),
                     check_web_process_sandbox(), std::move(program_cache)) {}

void Application::attach_main_loop(std::shared_ptr<MainLoop> loop) {
    m_main_loop = std::move(loop);
    // The sink captures this, so the application must outlive the loop's delivery of events.
    m_main_loop->set_event_sink(
        [this](const LifecycleEvent& event) { handle_lifecycle_event(event); });
}

std::optional<Theme> Application::read_desktop_theme() const {
    // Without a color-scheme reader there is no desktop preference, and effective_theme falls back
    // to light.
    return m_color_scheme ? m_color_scheme->read_preference() : std::nullopt;
}

Result<std::vector<PageScript>> Application::page_scripts(const std::string& window_label,
                                                          const std::string& webview_label,
                                                          const WebViewOptions& options) const {
    // With no page-script provider set, the answer is no scripts rather than a failure.
    if (!m_page_scripts)
        return std::vector<PageScript>();
    return m_page_scripts(window_label, webview_label, options);
}

void Application::add_window_event_observer(WindowEventObserver observer) {
    std::lock_guard guard(m_observers_lock);
    m_window_observers.push_back(std::move(observer));
}

void Application::add_page_end_observer(PageEndObserver observer) {
    std::lock_guard guard(m_observers_lock);
    m_page_end_observers.push_back(std::move(observer));
}

void Application::add_uri_scheme(std::string name, UriSchemeHandler handler) {
    std::lock_guard guard(m_schemes_lock);
    m_uri_schemes.emplace_back(std::move(name), std::move(handler));
}

std::vector<std::pair<std::string, UriSchemeHandler>> Application::uri_schemes() const {
    std::lock_guard guard(m_schemes_lock);
    // A copy is answered, so callers use the handlers without holding the lock.
    return m_uri_schemes;
}

bool Application::has_uri_scheme(std::string_view name) const {
    std::lock_guard guard(m_schemes_lock);
    for (const auto& scheme : m_uri_schemes)
        if (scheme.first == name)
            return true;
    return false;
}

void Application::notify_families(const LifecycleEvent& event) {
    for (auto& family : m_families.snapshot())
        family->lifecycle_event(event);
}

void Application::handle_lifecycle_event(const LifecycleEvent& event) {
    // Families hear every event before setup or shutdown runs, so they get Started before any
    // configured window is built.
    notify_families(event);
    if (std::holds_alternative<lifecycle_events::Started>(event))
        run_setup();
    else if (std::holds_alternative<lifecycle_events::Shutdown>(event))
        shutdown();
}

void Application::run_setup() {
    for (const auto& config : m_context->settings.windows) {
        // A config with create unset is skipped. A window that fails to build ends the program
        // through fatal, as does a failing setup hook.
        if (!config.create)
            continue;
        if (auto built = build_window(*this, definition_from_config(config)); !built)
            fatal("Failed to setup app: " + built.error().message);
    }
    // Assets are set up after the configured windows are built and before the setup hook runs.
    if (m_context->assets)
        m_context->assets->setup();
    if (m_setup_hook) {
        if (auto status = m_setup_hook(*this); !status)
            fatal("Failed to setup app: error encountered during setup hook: " +
                  status.error().message);
    }
}

void Application::shutdown() {
    // The application's own resources are cleared first, then those of each window and each web
    // view, walked over snapshots of their lists.
    m_resources.clear();
    for (auto& window : m_windows.snapshot())
        window->resources().clear();
    for (auto& webview : m_webviews.snapshot())
        webview->resources().clear();
}

void Application::emit_window_event(const std::string& label, const WindowEvent& event) {
    std::vector<WindowEventObserver> observers;
    {
        std::lock_guard guard(m_observers_lock);
        // The list is copied under the lock and called outside it, so an observer may add
        // observers. One added during the calls is not called for this event.
        observers = m_window_observers;
    }
    for (auto& observer : observers)
        observer(label, event);
    // Families hear the window event after every observer has run.
    notify_families(lifecycle_events::Window{label, event});
}

void Application::emit_webview_event(const std::string& label, const DragDropEvent& event) {
    notify_families(lifecycle_events::Webview{label, event});
}

void Application::page_ended(const std::string& webview_label, DocumentId ended, PageEnd end) {
    std::vector<PageEndObserver> observers;
    {
        std::lock_guard guard(m_observers_lock);
        observers = m_page_end_observers;
    }
    for (auto& observer : observers)
        observer(webview_label, ended, end);
}

std::shared_ptr<WebView> Application::webview_showing(const std::string& label,
                                                      DocumentId document) {
    auto webview = m_webviews.find(label);
    // A known label that now shows another document answers null, so a caller holding an old
    // DocumentId gets no web view.
    if (!webview || webview->document() != document)
        return nullptr;
    return webview;
}

void Application::window_destroyed(const std::string& label) {
    std::shared_ptr<Window> removed;
    // remove answers how many windows are left and sets removed only when the label was found, so
    // destroying the same label again does nothing.
    std::size_t left = m_windows.remove(label, &removed);
    if (!removed)
        return;
    emit_window_event(label, window_events::Destroyed{});
    // The last window gone requests the exit, without a code.
    if (left == 0)
        m_main_loop->deliver_exit_request(std::nullopt);
}

void Application::page_message(WebView& webview, PostedText message) {
    if (m_page_message_handler)
        m_page_message_handler(webview, std::move(message));
}

bool Application::navigation_allowed(const std::string& webview_label, const std::string& url) {
    // Every family must allow the navigation: the first refusal stops the walk, and with no
    // families at all the navigation goes on.
    for (auto& family : m_families.snapshot())
        if (!family->navigation_allowed(webview_label, url))
            return false;
    return true;
}

Theme Application::effective_theme(const Window& window) const {
    std::optional<Theme> desktop;
    return effective_theme(window, desktop);
}

Theme Application::effective_theme(const Window& window, std::optional<Theme>& desktop) const {
    // The order is: the window's own theme, then the application's, then the desktop's, then
    // light. desktop is filled at most once, so update_themes reads the desktop preference once
    // for all windows.
    if (auto own = window.explicit_theme())
        return *own;
    if (m_app_theme)
        return *m_app_theme;
    if (!desktop)
        desktop = read_desktop_theme().value_or(Theme::light);
    return *desktop;
}

void Application::set_app_theme(std::optional<Theme> theme) {
    m_app_theme = theme;
    // Passing no desktop theme makes update_themes read the preference, and only when a window
    // needs it.
    update_themes(std::nullopt);
}

void Application::set_window_theme(Window& window, std::optional<Theme> theme) {
    window.set_explicit_theme(theme);
    Theme effective = effective_theme(window);
    // The toolkit's preference is one for the whole process: a window given
    // its own theme is styled with it even when its pages already know it.
    apply_toolkit_theme(effective);
    // The toolkit theme is applied even when the shown theme stays the same, but the event is sent
    // only on a change.
    if (effective == window.shown_theme())
        return;
    window.set_shown_theme(effective);
    emit_window_event(window.label(), window_events::ThemeChanged{effective});
}

void Application::desktop_theme_changed(Theme theme) {
    update_themes(theme);
}

void Application::update_themes(std::optional<Theme> desktop) {
    std::vector<std::pair<std::string, Theme>> changed;
    for (auto& window : m_windows.snapshot()) {
        Theme effective = effective_theme(*window, desktop);
        // A window whose shown theme already matches gets no event and does not decide the toolkit
        // theme.
        if (effective == window->shown_theme())
            continue;
        window->set_shown_theme(effective);
        changed.emplace_back(window->label(), effective);
    }
    // Every window that changes moves to the same theme: the application's
    // or the desktop's.
    if (changed.empty())
        return;
    apply_toolkit_theme(changed.front().second);
    for (const auto& [label, theme] : changed)
        emit_window_event(label, window_events::ThemeChanged{theme});
}

} // namespace veyra
