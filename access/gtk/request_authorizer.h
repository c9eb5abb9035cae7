#pragma once

#include "access/core/authorization.h"
#include "bridge/transport/request_authorization.h"
#include "shell/core/command.h"
#include "shell/core/rate_limited_error_lines.h"

#include <functional>
#include <memory>
#include <mutex>

namespace veyra {

class Application;

// The application's authorization entry: every parsed page request passes
// here, with the sending web view's label and a responder.
class RequestAuthorizer final : public RequestAuthorization, private AuthorizationHost {
public:
    // Without a table of application commands, every application command is
    // "not found".
    RequestAuthorizer(Application& application, std::shared_ptr<const AccessPolicy> policy,
                      std::shared_ptr<const CommandTable> app_commands = nullptr);

    void authorize(const std::string& webview_label, Request request,
                   Responder responder) override {
        authorize_request(*this, webview_label, std::move(request), std::move(responder));
    }
    bool accepts_invoke_key(std::string_view key) override {
        return veyra::accepts_invoke_key(*this, key);
    }
    bool reaches_command(const std::string& webview_label, const Request& request) override {
        return veyra::reaches_command(*this, webview_label, request);
    }

    // Writes what is still held back of the key-mismatch lines (their summary
    // would otherwise wait for its interval): the program calls it as it ends.
    void write_held_back_lines() { m_key_mismatches.close(); }

private:
    const AccessPolicy& policy() const override { return *m_policy; }
    std::mutex& policy_lock() override { return m_policy_lock; }
    const std::string& invoke_key() const override;
    const FrontendLocation& frontend_location() const override;
    bool is_custom_scheme(std::string_view scheme) override;
    std::string window_label_of(const std::string& webview_label) override;
    Handled handle_app_command(Invocation& invocation) override;
    std::optional<Handled> dispatch_to_family(std::string_view family_name,
                                              Invocation& invocation) override;
    void report_key_mismatch(const std::string& line) override;

    Application& m_application;
    std::shared_ptr<const AccessPolicy> m_policy;
    std::mutex m_policy_lock;
    std::shared_ptr<const CommandTable> m_app_commands;
    RateLimitedErrorLines m_key_mismatches;
};

} // namespace veyra
