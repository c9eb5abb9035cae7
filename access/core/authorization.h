#pragma once

#include "access/core/access_policy.h"
#include "bridge/transport/request.h"
#include "shell/core/command_family.h"
#include "shell/core/context.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// Where a request comes from: content the application serves itself, or a
// remote page (with its URL).
struct RequestOrigin {
    enum class Kind { local, remote };
    Kind kind = Kind::remote;
    std::string url;
};

// The page URL's origin class. `is_custom_scheme` looks a scheme up in the
// table of schemes with a registered handler.
RequestOrigin classify_origin(std::string_view page_url, const FrontendLocation& frontend,
                              const std::function<bool(std::string_view scheme)>& is_custom_scheme);

// A command text split into family and command names.
struct CommandSplit {
    bool family_command = false;
    std::string_view family_name;
    std::string_view command_name;
};
CommandSplit split_command(std::string_view cmd);

// The grants that let a command pass for this origin and these labels; empty
// means no access.
std::vector<CommandGrant> resolve_access(const AccessPolicy& policy, std::string_view cmd,
                                         const RequestOrigin& origin,
                                         std::string_view webview_label,
                                         const std::function<std::string()>& window_label);


// What the authorization entry needs from the running application.
class AuthorizationHost {
public:
    virtual ~AuthorizationHost() = default;
    virtual const AccessPolicy& policy() const = 0;
    virtual std::mutex& policy_lock() = 0;
    virtual const std::string& invoke_key() const = 0;
    virtual const FrontendLocation& frontend_location() const = 0;
    virtual bool is_custom_scheme(std::string_view scheme) = 0;
    // The label of the sending web view's window (read under its own lock).
    virtual std::string window_label_of(const std::string& webview_label) = 0;
    virtual Handled handle_app_command(Invocation& invocation) = 0;
    // Dispatches to the first family with the name; nothing when none has it.
    virtual std::optional<Handled> dispatch_to_family(std::string_view family_name,
                                                      Invocation& invocation) = 0;
    virtual void report_key_mismatch(const std::string& line) = 0;
};

// The refusal and warning texts.
std::string not_allowed_text(std::string_view cmd);
std::string key_mismatch_line(std::string_view received_key);

// Key mismatch warnings are thinned out: a page can send thousands of
// requests a second, and each would otherwise be a line on standard error.
// The first few are written in full, then one summary line per interval.
inline constexpr std::size_t key_mismatch_burst = 5;
inline constexpr std::chrono::seconds key_mismatch_interval{10};
std::string key_mismatch_summary_line(std::size_t held_back);

// Whether the presented key is the host's (compared in constant time); a
// wrong key is reported to the host.
bool accepts_invoke_key(AuthorizationHost& host, std::string_view key);

// What the permission set decides for a request, before any handler runs:
// the grants that let it pass, or its refusal.
struct AccessDecision {
    std::vector<CommandGrant> grants;
    bool refused = false;
};
AccessDecision decide_access(AuthorizationHost& host, const std::string& webview_label,
                             const Request& request);

// Whether `authorize_request` would hand the request to a command: the key
// is right and the permission set lets it pass. Reads nothing of the body
// and reports nothing; callable on any thread.
bool reaches_command(AuthorizationHost& host, const std::string& webview_label,
                     const Request& request);

// The single entry for every page request: classifies the origin, checks the
// invocation key, consults the permission set and dispatches.
void authorize_request(AuthorizationHost& host, const std::string& webview_label, Request request,
                       Responder responder);

} // namespace veyra
