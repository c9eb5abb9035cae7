#pragma once

#include "shell/gtk/gobject_ptr.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <webkit2/webkit2.h>

namespace veyra {

// What automation sessions are told about the program.
struct AutomationIdentity {
    std::string name;
    unsigned major = 0, minor = 0, micro = 0;
};

// One web context and who uses it.
struct WebContextEntry {
    GObjectPtr<WebKitWebContext> context;
    std::set<std::string> webview_labels;
    std::set<std::string> registered_schemes;
    bool automation = false;
    AutomationIdentity automation_identity;
    // The web view that automation sessions drive (the first of the context).
    WebKitWebView* automation_view = nullptr;
};

// Whether web processes run in the engine's sandbox.
enum class WebProcessSandbox { on, off };
// Gives that choice; asked once, before the first context is set up.
using SandboxDecision = std::function<WebProcessSandbox()>;

// Web contexts keyed by data directory, shared by every web view with the
// same directory (and so their cookies, storage and caches). Used on the main
// thread; the table has its own lock all the same.
class WebContextStore {
public:
    // `program_cache` is the program's own cache directory, which sandboxed
    // web processes may use (program_cache.h).
    WebContextStore(AutomationIdentity automation_identity, bool automation_requested,
                    SandboxDecision sandbox_decision,
                    std::optional<std::filesystem::path> program_cache)
        : m_automation_identity(std::move(automation_identity)),
          m_automation_requested(automation_requested),
          m_sandbox_decision(std::move(sandbox_decision)),
          m_program_cache(std::move(program_cache)) {}

    // The context for a new web view: an ephemeral one of its own for private
    // browsing, else the shared one of the data directory (made on first use).
    std::shared_ptr<WebContextEntry>
    select(const std::optional<std::filesystem::path>& data_directory, bool private_browsing,
           const std::string& webview_label);

    // Marks the web view that automation sessions of this context drive.
    static void set_automation_view(WebContextEntry& entry, WebKitWebView* view);

private:
    GObjectPtr<WebKitWebContext>
    create_persistent(const std::optional<std::filesystem::path>& directory);
    void prepare(WebKitWebContext* context);
    void enable_automation(WebContextEntry& entry);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*,
                                      gpointer entry) noexcept;
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer entry) noexcept;

    std::mutex m_lock;
    std::map<std::optional<std::filesystem::path>, std::shared_ptr<WebContextEntry>> m_entries;
    AutomationIdentity m_automation_identity;
    bool m_automation_requested;
    SandboxDecision m_sandbox_decision;
    std::optional<WebProcessSandbox> m_sandbox;
    std::optional<std::filesystem::path> m_program_cache;
};

// Whether the environment opens the first web context to automation:
// VEYRA_WEBVIEW_AUTOMATION must be exactly "true".
bool automation_requested_by_environment();

// Starts checking whether this machine can run web processes in the engine's
// sandbox, on a thread of its own, so that the check overlaps the toolkit's
// start. The decision waits for it: on where the sandbox can start; else off,
// after one line on standard error that says why.
SandboxDecision check_web_process_sandbox();

} // namespace veyra
