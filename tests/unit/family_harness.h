/*
 * FamilyHarness registers the built-in families and acts as the authorization host. Each call is
 * sent as a request from web view "main", with a fixed local URL and the harness's own invocation
 * key. Authorized commands come back to dispatch_to_family, which hands them to the registry with
 * a dispatcher that runs main-thread work inline. The responder converts the outcome into an
 * Answer: JSON text or an error string in text, raw bytes in bytes. RecordingAppControl is used
 * unless the caller supplies its own app control, and its calls vector shows what the families
 * requested.
 */
#pragma once

// Runs built-in family commands the way pages reach them: through the
// authorization entry, with every catalog command granted to local content.

#include "access/core/access_policy.h"
#include "access/core/authorization.h"
#include "access/core/builtin_catalogs.h"
#include "access/families/builtin_families.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace family_test {

// Records what the families ask of the window shell.
class RecordingAppControl : public veyra::AppControl {
public:
    std::vector<std::string> calls;
    void show_windows() override { calls.push_back("show"); }
    void hide_windows() override { calls.push_back("hide"); }
    void set_theme(std::optional<veyra::Theme> theme) override {
        // An empty optional means following the desktop theme and is recorded as "theme desktop".
        calls.push_back(!theme                         ? "theme desktop"
                        : *theme == veyra::Theme::dark ? "theme dark"
                                                       : "theme light");
    }
    void request_exit(std::int32_t code) override {
        calls.push_back("exit " + std::to_string(code));
    }
};

// The answer of one call: the JSON text of a success, or the error text.
struct Answer {
    bool success = false;
    std::string text;
    veyra::Bytes bytes;
};

class FamilyHarness : public veyra::AuthorizationHost {
public:
    // The harness's resource table always replaces any given one. App control and path environment
    // are filled in only when missing. registered records whether registration succeeded, and
    // grants are made even when it did not.
    explicit FamilyHarness(veyra::BuiltinFamilyServices services = {}) {
        services.resources = &resources;
        if (!services.app_control)
            services.app_control = control;
        if (!services.path_environment)
            services.path_environment = std::make_shared<veyra::PathEnvironment>();
        auto status = veyra::register_builtin_families(registry, services);
        registered = status.ok();
        for (const auto& command : veyra::builtin_command_texts())
            grant(command);
    }

    // Lets local content call the command.
    void grant(const std::string& cmd) {
        // Assignment replaces any earlier grant for the command with a single local-content entry,
        // so granting twice adds nothing.
        access.allowed[cmd] = {
            {{veyra::GrantContext::Kind::local, "", nullptr}, {}, {"*"}, std::nullopt}};
    }

    Answer call(const std::string& cmd, veyra::RequestBody body = nlohmann::json::object()) {
        std::optional<Answer> answer;
        send(cmd, std::move(body), answer);
        // When the responder has not run by the time send returns, the default Answer is returned,
        // with success false and empty text.
        return answer.value_or(Answer{});
    }
    // For a command that answers later: `answer` is set when it answers, and
    // must outlive the command.
    void call_later(const std::string& cmd, const std::string& json,
                    std::optional<Answer>& answer) {
        // A malformed json argument throws from parse before anything is sent.
        send(cmd, veyra::RequestBody(nlohmann::json::parse(json)), answer);
    }
    Answer call(const std::string& cmd, const std::string& json) {
        return call(cmd, veyra::RequestBody(nlohmann::json::parse(json)));
    }
    Answer call(const std::string& cmd, const char* json) { return call(cmd, std::string(json)); }

    // Main-thread commands run at once: the tests have no loop.
    struct RunAtOnce final : veyra::MainThreadDispatcher {
        // Work runs before post returns, and post always reports that it was accepted.
        bool post(std::function<void()> work) override {
            work();
            return true;
        }
    } main_thread;
    veyra::FamilyRegistry registry;
    veyra::ResourceTable resources;
    std::shared_ptr<RecordingAppControl> control = std::make_shared<RecordingAppControl>();
    bool registered = false;

private:
    void send(const std::string& cmd, veyra::RequestBody body, std::optional<Answer>& answer) {
        veyra::Request request;
        request.cmd = cmd;
        request.url = "veyra://localhost/";
        // Uses the same key that invoke_key() reports, so the host's key comparison holds for
        // every call.
        request.invocation_key = key;
        request.body = std::move(body);
        veyra::authorize_request(
            *this, "main", std::move(request), veyra::Responder([&answer](veyra::Outcome outcome) {
                Answer made;
                made.success = outcome.success;
                if (!outcome.success)
                    made.text = outcome.failure_value.get<std::string>();
                else if (auto* json = std::get_if<veyra::JsonText>(&outcome.body))
                    made.text = json->text;
                else
                    made.bytes = std::get<veyra::Bytes>(outcome.body);
                answer = std::move(made);
            }));
    }

    const veyra::AccessPolicy& policy() const override { return access; }
    std::mutex& policy_lock() override { return lock; }
    const std::string& invoke_key() const override { return key; }
    const veyra::FrontendLocation& frontend_location() const override { return frontend; }
    bool is_custom_scheme(std::string_view) override { return false; }
    // Every web view is placed in window "main", whatever label is asked about.
    std::string window_label_of(const std::string&) override { return "main"; }
    veyra::Handled handle_app_command(veyra::Invocation&) override { return veyra::Handled::no; }
    std::optional<veyra::Handled> dispatch_to_family(std::string_view family,
                                                     veyra::Invocation& invocation) override {
        return registry.dispatch(family, invocation, main_thread);
    }
    void report_key_mismatch(const std::string&) override {}

    veyra::AccessPolicy access;
    std::mutex lock;
    std::string key = "0123456789abcdefghij";
    veyra::FrontendLocation frontend{veyra::FrontendLocation::Kind::directory, "../webview"};
};

} // namespace family_test
