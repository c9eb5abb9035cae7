// Runs arbitrary command texts, page URLs and keys through the authorization
// entry with a policy that has grants of every kind.
#include "access/core/authorization.h"
#include "access/core/glob.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace veyra;

namespace {

class FuzzHost : public AuthorizationHost {
public:
    FuzzHost() {
        // The pattern is compiled once and shared by the remote grant context; the literal is
        // expected to compile, since the result is dereferenced unchecked.
        auto pattern = std::make_shared<UrlPattern>(*UrlPattern::compile("http://127.0.0.1:*/*"));
        CommandGrant local{
            {GrantContext::Kind::local, "", nullptr}, {"m*"}, {"[!x]ain"}, std::nullopt};
        CommandGrant remote{
            {GrantContext::Kind::remote, "http://127.0.0.1:*/*", pattern}, {"*"}, {"?ain"}, 1};
        m_policy.allowed["plugin:test|echo"] = {local, remote};
        m_policy.denied["plugin:test|denied"] = {remote};
        // These entries are added on top of `builtin_access_policy()`, which initialises
        // `m_policy` before this body runs.
        m_policy.allowed["greet"] = {local};
    }
    const AccessPolicy& policy() const override { return m_policy; }
    std::mutex& policy_lock() override { return m_lock; }
    const std::string& invoke_key() const override { return m_key; }
    const FrontendLocation& frontend_location() const override { return m_frontend; }
    bool is_custom_scheme(std::string_view scheme) override {
        return scheme == "ipc" || scheme == "veyra";
    }
    std::string window_label_of(const std::string& label) override { return label; }
    Handled handle_app_command(Invocation&) override { return Handled::no; }
    std::optional<Handled> dispatch_to_family(std::string_view family,
                                              Invocation& invocation) override {
        // Only the family "test" is handled here; any other family returns nullopt.
        if (family != "test")
            return std::nullopt;
        invocation.responder.respond(Outcome::ok_json(invocation.command_name));
        return Handled::yes;
    }
    void report_key_mismatch(const std::string&) override {}

private:
    AccessPolicy m_policy = builtin_access_policy();
    std::mutex m_lock;
    std::string m_key = "0123456789abcdefghij";
    FrontendLocation m_frontend{FrontendLocation::Kind::directory, "../webview"};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and shared by every run, so its policy, lock and key persist across inputs.
    static FuzzHost host;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto first = input.find('\n');
    auto second = first == std::string_view::npos ? first : input.find('\n', first + 1);
    Request request;
    request.cmd = std::string(input.substr(0, first));
    request.url = first == std::string_view::npos
                      ? ""
                      : std::string(input.substr(first + 1, second - first - 1));
    request.invocation_key = second == std::string_view::npos
                                 ? host.invoke_key()
                                 : std::string(input.substr(second + 1));
    // An odd-length URL uses the label "main"; otherwise the label is the command's first eight
    // characters, which may be empty.
    std::string label = request.url.size() % 2 ? "main" : request.cmd.substr(0, 8);
    authorize_request(host, label, std::move(request), Responder([](Outcome) {}));
    // `glob_match` also runs directly on the command text and the rest of the input from the first
    // newline, or the whole input when there is none.
    glob_match(input.substr(0, first), input.substr(first == std::string_view::npos ? 0 : first));
    return 0;
}
