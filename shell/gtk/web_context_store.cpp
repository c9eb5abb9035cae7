#include "shell/gtk/web_context_store.h"

#include "shell/core/fatal.h"
#include "shell/core/web_process_sandbox.h"

#include <cstdlib>
#include <cstring>
#include <future>
#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace veyra {
namespace {

// Scroll bars are the engine's own, not the desktop theme's. The engine has
// deprecated the switch (it now always draws its own), so this only keeps
// older engines in line.
void use_engine_scrollbars(WebKitWebContext* context) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_web_context_set_use_system_appearance_for_scrollbars(context, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

bool wayland_in_use() {
#ifdef GDK_WINDOWING_WAYLAND
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_WAYLAND_DISPLAY(display);
#else
    return false;
#endif
}

} // namespace

SandboxDecision check_web_process_sandbox() {
    // Where no thread can be made, the check runs when the decision is asked.
    auto reason = std::async(std::launch::async | std::launch::deferred, [] {
                      return sandbox_unavailable_reason();
                  }).share();
    return [reason] {
        if (!reason.get())
            return WebProcessSandbox::on;
        // Without its helpers or its namespaces the engine cannot start a
        // sandboxed web process, and it ends the whole program when it tries
        // (a trap, before any page shows): pages run unconfined instead, and
        // the user is told why.
        write_error_line("the web process sandbox cannot start, so web pages run without it: " +
                         *reason.get());
        return WebProcessSandbox::off;
    };
}

bool automation_requested_by_environment() {
    const char* value = std::getenv("VEYRA_WEBVIEW_AUTOMATION");
    return value && std::strcmp(value, "true") == 0;
}

std::shared_ptr<WebContextEntry>
WebContextStore::select(const std::optional<std::filesystem::path>& data_directory,
                        bool private_browsing, const std::string& webview_label) {
    if (private_browsing) {
        auto entry = std::make_shared<WebContextEntry>();
        entry->context = adopt_gobject(webkit_web_context_new_ephemeral());
        prepare(entry->context.get());
        entry->webview_labels.insert(webview_label);
        return entry;
    }
    std::lock_guard guard(m_lock);
    if (auto existing = m_entries.find(data_directory); existing != m_entries.end()) {
        existing->second->webview_labels.insert(webview_label);
        return existing->second;
    }
    auto entry = std::make_shared<WebContextEntry>();
    entry->context = create_persistent(data_directory);
    prepare(entry->context.get());
    entry->webview_labels.insert(webview_label);
    // Only the first context of the process is opened to automation.
    if (m_automation_requested && m_entries.empty())
        enable_automation(*entry);
    m_entries.emplace(data_directory, entry);
    return entry;
}

GObjectPtr<WebKitWebContext>
WebContextStore::create_persistent(const std::optional<std::filesystem::path>& directory) {
    if (!directory)
        return adopt_gobject(webkit_web_context_new());
    auto data_manager = adopt_gobject(
        webkit_website_data_manager_new("base-data-directory", directory->c_str(),
                                        "base-cache-directory", directory->c_str(), nullptr));
    auto context =
        adopt_gobject(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    auto cookies = *directory / "cookies";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data_manager.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
    return context;
}

// Every context is set up before it has a web view, and so before the engine
// starts any web process for it: the sandbox can only be chosen then.
void WebContextStore::prepare(WebKitWebContext* context) {
    if (!m_sandbox)
        m_sandbox = m_sandbox_decision();
    if (m_sandbox == WebProcessSandbox::on) {
        webkit_web_context_set_sandbox_enabled(context, TRUE);
        for (const auto& [path, read_only] :
             sandbox_paths_to_add(wayland_in_use(), process_environment(), m_program_cache))
            webkit_web_context_add_path_to_sandbox(context, path.c_str(), read_only);
    }
    use_engine_scrollbars(context);
}

void WebContextStore::enable_automation(WebContextEntry& entry) {
    entry.automation = true;
    entry.automation_identity = m_automation_identity;
    webkit_web_context_set_automation_allowed(entry.context.get(), TRUE);
    // The entry lives in the store for the rest of the process.
    g_signal_connect(entry.context.get(), "automation-started", G_CALLBACK(on_automation_started),
                     &entry);
}

void WebContextStore::set_automation_view(WebContextEntry& entry, WebKitWebView* view) {
    if (!entry.automation || entry.automation_view)
        return;
    entry.automation_view = view;
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&entry.automation_view));
}

void WebContextStore::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                            gpointer data) noexcept {
    const auto& identity = static_cast<WebContextEntry*>(data)->automation_identity;
    WebKitApplicationInfoPtr info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), identity.name.c_str());
    webkit_application_info_set_version(info.get(), identity.major, identity.minor, identity.micro);
    webkit_automation_session_set_application_info(session, info.get());
    // A driver asks the session for a browsing context: it gets the web view
    // that already shows the application.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

WebKitWebView* WebContextStore::on_create_web_view(WebKitAutomationSession*,
                                                   gpointer entry) noexcept {
    return static_cast<WebContextEntry*>(entry)->automation_view;
}

} // namespace veyra
