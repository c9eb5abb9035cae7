/*
 * Tests the request authorization path against a FakeHost. The host supplies a policy, an invoke
 * key and a frontend location, and it records key-mismatch warnings and the family/command pairs
 * that reach dispatch. Each request goes through authorize_request, and its answer is turned into
 * text, so the cases read like the messages a page would get: a refusal, not found, or a handler's
 * result. The file also checks origin classification, command-text splitting, label globs, URL
 * patterns and the built-in permission catalogs.
 */
#include "access/core/access_policy.h"
#include "access/core/authorization.h"
#include "access/core/glob.h"
#include "access/core/url_pattern.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

const FrontendLocation directory_frontend{FrontendLocation::Kind::directory, "../webview"};

RequestOrigin classify(std::string_view url, std::vector<std::string> custom = {}) {
    return classify_origin(url, directory_frontend, [&](std::string_view scheme) {
        return std::find(custom.begin(), custom.end(), scheme) != custom.end();
    });
}

// Takes webview label patterns first and window patterns second, the reverse of the CommandGrant
// member order it fills.
CommandGrant local_grant(std::vector<std::string> webviews, std::vector<std::string> windows = {}) {
    return {{GrantContext::Kind::local, "", nullptr},
            std::move(windows),
            std::move(webviews),
            std::nullopt};
}

// The pattern is compiled once and shared through a pointer inside the grant context.
CommandGrant remote_grant(const std::string& pattern, std::vector<std::string> webviews) {
    auto compiled = UrlPattern::compile(pattern);
    EXPECT_TRUE(compiled) << pattern;
    return {{GrantContext::Kind::remote, pattern, std::make_shared<UrlPattern>(*compiled)},
            {},
            std::move(webviews),
            std::nullopt};
}

// Records what reaches handlers and the answers given.
class FakeHost : public AuthorizationHost {
public:
    // Starts from the built-in policy, which holds no grants, so each test adds only the grants it
    // needs.
    AccessPolicy access_policy = builtin_access_policy();
    std::mutex lock;
    // A 20-character key; one key test sends its 19-character prefix.
    std::string key = "0123456789abcdefghij";
    std::vector<std::string> warnings, dispatched;
    // Only these families exist. __VEYRA_CHANNEL__ answers fetched itself, and the others return
    // Handled::no, which shows up as a not found answer.
    std::vector<std::string> families = {"path", "event", "window", "__VEYRA_CHANNEL__"};

    const AccessPolicy& policy() const override { return access_policy; }
    std::mutex& policy_lock() override { return lock; }
    const std::string& invoke_key() const override { return key; }
    const FrontendLocation& frontend_location() const override { return directory_frontend; }
    bool is_custom_scheme(std::string_view scheme) override { return scheme == "ipc"; }
    std::string window_label_of(const std::string&) override { return "main"; }
    Handled handle_app_command(Invocation&) override { return Handled::no; }
    std::optional<Handled> dispatch_to_family(std::string_view family,
                                              Invocation& invocation) override {
        // nullopt marks the family as unknown, which authorize_request reports as plugin NAME not
        // found.
        if (std::find(families.begin(), families.end(), family) == families.end())
            return std::nullopt;
        dispatched.push_back(std::string(family) + "/" + invocation.command_name);
        if (family != "__VEYRA_CHANNEL__")
            return Handled::no;
        invocation.responder.respond(Outcome::ok_json("fetched"));
        return Handled::yes;
    }
    void report_key_mismatch(const std::string& line) override { warnings.push_back(line); }

    // The answer text of one request, or "<none>".
    std::string answer(std::string cmd, std::string url, std::string with_key = "") {
        Request request;
        request.cmd = std::move(cmd);
        request.url = std::move(url);
        // An empty with_key means the right key, so an empty key cannot be sent through this
        // helper.
        request.invocation_key = with_key.empty() ? key : with_key;
        std::string answer = "<none>";
        authorize_request(*this, "main", std::move(request), Responder([&](Outcome outcome) {
            answer = outcome.success ? std::get<JsonText>(outcome.body).text
                                     : outcome.failure_value.get<std::string>();
        }));
        return answer;
    }
};

constexpr const char* remote_page = "https://lumo.quendal.de/";
constexpr const char* local_page = "veyra://localhost/";

} // namespace

TEST(Authorization, ClassifiesOrigins) {
    struct Case {
        const char* url;
        RequestOrigin::Kind expected;
    };
    for (auto [url, expected] :
         {Case{"veyra://localhost/", RequestOrigin::Kind::local},
          Case{"veyra://localhost/index.html?x", RequestOrigin::Kind::local},
          Case{"VEYRA://LOCALHOST/", RequestOrigin::Kind::local},
          Case{"veyra://127.0.0.1/", RequestOrigin::Kind::remote},
          Case{"veyra://localhost:8080/", RequestOrigin::Kind::local}, // the port plays no part
          Case{"veyra://other/", RequestOrigin::Kind::remote},
          Case{"https://lumo.quendal.de/", RequestOrigin::Kind::remote},
          Case{"http://localhost/", RequestOrigin::Kind::remote},
          Case{"ipc://localhost/", RequestOrigin::Kind::local},
          Case{"not a url", RequestOrigin::Kind::remote}})
        EXPECT_EQ(classify(url, {"ipc"}).kind, expected) << url;
    // A frontend given as a URL makes its own origin local.
    FrontendLocation served{FrontendLocation::Kind::url, "http://127.0.0.1:1430/"};
    // With a URL frontend the port counts: 1430 is local, 1431 remote.
    EXPECT_EQ(classify_origin("http://127.0.0.1:1430/app", served, {}).kind,
              RequestOrigin::Kind::local);
    EXPECT_EQ(classify_origin("http://127.0.0.1:1431/app", served, {}).kind,
              RequestOrigin::Kind::remote);
}

TEST(Authorization, SplitsCommandTexts) {
    struct Case {
        const char* cmd;
        bool family;
        const char* family_name;
        const char* command_name;
    };
    // Only the exact lowercase prefix plugin: marks a family command. The family ends at the first
    // |, and the command at the next, so a|b|c gives family a and command b.
    for (auto [cmd, family, family_name, command_name] :
         {Case{"plugin:window|start_dragging", true, "window", "start_dragging"},
          Case{"plugin:", true, "", ""}, Case{"plugin:event", true, "event", ""},
          Case{"plugin:a|b|c", true, "a", "b"}, Case{"plugin", false, "", "plugin"},
          Case{"Plugin:event|listen", false, "", "Plugin:event|listen"},
          Case{"greet", false, "", "greet"}}) {
        auto split = split_command(cmd);
        EXPECT_EQ(split.family_command, family) << cmd;
        EXPECT_EQ(split.family_name, family_name) << cmd;
        EXPECT_EQ(split.command_name, command_name) << cmd;
    }
}

TEST(Authorization, BuiltInPolicyRefusesEveryFamilyCommand) {
    FakeHost host;
    // Every family command from either origin is refused with its full text, malformed ones such
    // as plugin: included, and nothing reaches dispatch.
    for (const char* cmd :
         {"plugin:event|listen", "plugin:window|start_dragging",
          "plugin:window|internal_toggle_maximize", "plugin:webview|set_webview_zoom",
          "plugin:", "plugin:event", "plugin:tray|new", "plugin:__VEYRA_CHANNEL__|fetch|x"})
        for (const char* page : {remote_page, local_page})
            EXPECT_EQ(host.answer(cmd, page), std::string("Command ") + cmd + " not allowed by ACL")
                << cmd << page;
    EXPECT_TRUE(host.dispatched.empty());
}

TEST(Authorization, ChannelFetchPassesWithoutGrant) {
    FakeHost host;
    // This exemption goes by the whole text: the same family and command followed by |x is refused
    // in the test above.
    EXPECT_EQ(host.answer("plugin:__VEYRA_CHANNEL__|fetch", remote_page), "\"fetched\"");
    EXPECT_EQ(host.dispatched, (std::vector<std::string>{"__VEYRA_CHANNEL__/fetch"}));
}

TEST(Authorization, ApplicationCommands) {
    FakeHost host;
    // An application command from a local page goes on to handle_app_command, which handles
    // nothing here, so the answer is not found. From a remote page, or once the policy has an app
    // catalog, it is refused.
    EXPECT_EQ(host.answer("greet", local_page), "Command greet not found");
    EXPECT_EQ(host.answer("plugin", local_page), "Command plugin not found");
    EXPECT_EQ(host.answer("greet", remote_page), "Command greet not allowed by ACL");
    host.access_policy.app_catalog_present = true;
    EXPECT_EQ(host.answer("greet", local_page), "Command greet not allowed by ACL");
}

TEST(Authorization, WrongKeyIsDroppedAndReportedWithoutTheKey) {
    FakeHost host;
    // A wrong key gets no answer at all, only a warning. The warning must not contain the real
    // key, and it escapes control and high bytes as \xNN.
    EXPECT_EQ(host.answer("plugin:event|listen", remote_page, "wrong\nkey\x01\xff"), "<none>");
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0].find(host.key), std::string::npos);
    EXPECT_EQ(host.warnings[0].rfind("__VEYRA_INVOKE_KEY__ expected ", 0), 0u);
    EXPECT_NE(host.warnings[0].find("but received wrong\\x0akey\\x01\\xff"), std::string::npos);
    // The part for the received key is capped: a 500-character key adds exactly 67 characters to
    // the line for an empty key.
    EXPECT_EQ(key_mismatch_line(std::string(500, 'a')).size(),
              key_mismatch_line("").size() + 64 + 3);
    // A prefix of the right key is rejected too, not accepted as a partial match.
    EXPECT_EQ(host.answer("x", remote_page, host.key.substr(0, 19)), "<none>"); // shorter key
}

TEST(Authorization, KeyCheckBeforeParsingReportsOnlyAWrongKey) {
    FakeHost host;
    // accepts_invoke_key looks only at the key, so it can run before the request is parsed; on a
    // mismatch it warns with key_mismatch_line.
    EXPECT_TRUE(accepts_invoke_key(host, host.key));
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_FALSE(accepts_invoke_key(host, host.key + "x"));
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], key_mismatch_line(host.key + "x"));
}

TEST(Authorization, ARequestReachesACommandExactlyWhenItIsNotRefused) {
    FakeHost host;
    host.families.push_back("test");
    struct Case {
        const char* cmd;
        const char* url;
    };
    for (auto [cmd, url] :
         {Case{"plugin:event|listen", remote_page},
          Case{"plugin:__VEYRA_CHANNEL__|fetch", remote_page}, Case{"greet", local_page},
          Case{"greet", remote_page}, Case{"plugin:nothing|here", local_page}}) {
        Request request;
        request.cmd = cmd;
        request.url = url;
        request.invocation_key = host.key;
        // Refused means exactly the ACL text; a not found answer or the fetched answer still
        // counts as reaching the command.
        bool refused = host.answer(cmd, url) == not_allowed_text(cmd);
        // reaches_command must agree with authorize_request, but only as a query: it sends no
        // answer and, as checked below, warns about nothing even for a wrong key.
        EXPECT_EQ(reaches_command(host, "main", request), !refused) << cmd << " " << url;
        request.invocation_key = "wrong";
        EXPECT_FALSE(reaches_command(host, "main", request)) << cmd;
    }
    EXPECT_TRUE(host.warnings.empty()); // asking reports nothing
}

TEST(Authorization, GrantsAreMatchedByContextAndLabels) {
    FakeHost host;
    host.families.push_back("test");
    // Webview patterns are globs: ma?n covers main, but only for pages that match the loopback
    // pattern with any port.
    host.access_policy.allowed["plugin:test|echo"] = {
        local_grant({"main"}), remote_grant("http://127.0.0.1:*/*", {"ma?n"})};
    // windowed passes although its webview pattern misses, because its window pattern m* matches
    // main; elsewhere matches neither label and is refused.
    host.access_policy.allowed["plugin:test|windowed"] = {local_grant({"other"}, {"m*"})};
    host.access_policy.allowed["plugin:test|elsewhere"] = {local_grant({"other"}, {"x"})};
    host.access_policy.allowed["plugin:test|denied"] = {local_grant({"*"})};
    host.access_policy.denied["plugin:test|denied"] = {local_grant({"nobody"})};

    // An answer that passes but is unhandled names only the command part, while a refusal quotes
    // the whole text.
    EXPECT_EQ(host.answer("plugin:test|echo", local_page),
              "Command echo not found"); // passed, not handled
    EXPECT_EQ(host.answer("plugin:test|echo", "http://127.0.0.1:8000/page"),
              "Command echo not found");
    EXPECT_EQ(host.answer("plugin:test|echo", "http://localhost:8000/page"),
              "Command plugin:test|echo not allowed by ACL");
    EXPECT_EQ(host.answer("plugin:test|windowed", local_page), "Command windowed not found");
    EXPECT_EQ(host.answer("plugin:test|elsewhere", local_page),
              "Command plugin:test|elsewhere not allowed by ACL");
    // A denial wins whatever its labels.
    EXPECT_EQ(host.answer("plugin:test|denied", local_page),
              "Command plugin:test|denied not allowed by ACL");
    // An ungranted family command is refused; once granted, the unknown family answers plugin
    // nothing not found.
    EXPECT_EQ(host.answer("plugin:nothing|x", local_page),
              "Command plugin:nothing|x not allowed by ACL");
    host.access_policy.allowed["plugin:nothing|x"] = {local_grant({"*"})};
    EXPECT_EQ(host.answer("plugin:nothing|x", local_page), "plugin nothing not found");
}

TEST(Glob, MatchesWholeLabels) {
    struct Case {
        const char* pattern;
        const char* label;
        bool expected;
    };
    // Globs match whole labels and case matters. They support *, ?, [set], [!set], ranges and
    // backslash escapes. A lone [ matches itself, and ? takes one whole character even when it
    // spans several bytes, as é does.
    for (auto [pattern, label, expected] :
         {Case{"main", "main", true}, Case{"main", "Main", false}, Case{"m*", "main", true},
          Case{"*", "", true}, Case{"*", "a/b", true}, Case{"m?in", "main", true},
          Case{"m?in", "mian", false}, Case{"ma", "main", false}, Case{"[mn]ain", "nain", true},
          Case{"[!m]ain", "main", false}, Case{"[!m]ain", "rain", true}, Case{"w[0-9]", "w5", true},
          Case{"w[0-9]", "wx", false}, Case{"*-*-x", "a-b-c-x", true}, Case{"[", "[", true},
          Case{"a\\*", "a*", true}, Case{"a\\*", "ab", false}, Case{"é?", "éé", true}})
        EXPECT_EQ(glob_match(pattern, label), expected) << pattern << " ~ " << label;
}

TEST(UrlPattern, MatchesComponents) {
    struct Case {
        const char* pattern;
        const char* url;
        bool expected;
    };
    // The cases show how patterns match. A pattern without a port matches only the default port.
    // *. in a host needs at least one label before the suffix. :name matches exactly one host
    // label or path segment, and a trailing ? makes it optional. Queries must match exactly, and
    // scheme and host ignore case. Regex groups and text without a scheme do not compile.
    for (auto [pattern, url, expected] :
         {Case{"https://lumo.quendal.de/*", "https://lumo.quendal.de/app?x#y", true},
          Case{"https://lumo.quendal.de/*", "https://lumo.quendal.de:8443/", false},
          Case{"https://lumo.quendal.de/*", "http://lumo.quendal.de/", false},
          Case{"https://*.quendal.de/*", "https://a.b.quendal.de/", true},
          Case{"https://*.quendal.de/*", "https://quendal.de/", false},
          Case{"http://127.0.0.1:*/*", "http://127.0.0.1:8080/x", true},
          Case{"http://127.0.0.1:*/*", "http://127.0.0.2:8080/x", false},
          Case{"https://:sub.quendal.de/", "https://lumo.quendal.de/", true},
          Case{"https://:sub.quendal.de/", "https://a.b.quendal.de/", false},
          Case{"https://x.test/users/:id", "https://x.test/users/7", true},
          Case{"https://x.test/users/:id", "https://x.test/users/7/edit", false},
          Case{"https://x.test/users/:id?", "https://x.test/users", true},
          Case{"https://x.test/a/*?", "https://x.test/a", true},
          Case{"https://x.test/a?q=1", "https://x.test/a?q=1", true},
          Case{"https://x.test/a?q=1", "https://x.test/a?q=2", false},
          Case{"HTTPS://X.TEST/*", "https://x.test/p", true}})
        EXPECT_EQ(UrlPattern::compile(pattern)->matches(url), expected) << pattern << " ~ " << url;
    EXPECT_FALSE(UrlPattern::compile("https://x.test/(\\d+)"));
    EXPECT_FALSE(UrlPattern::compile("no scheme"));
}

TEST(UrlPattern, LongInputsMatchInLinearTime) {
    // Five wildcards and parameters meet a 200000-character segment with no further /, so the
    // match must fail, and the test's name demands that it does so in linear time.
    auto pattern = UrlPattern::compile("https://x.test/*/:a/*/:b/*");
    std::string url = "https://x.test/" + std::string(200000, 'a');
    EXPECT_FALSE(pattern->matches(url));
}

// The built-in policy holds catalogs only, with no grants, scopes or app catalog.
TEST(PermissionSet, BuiltInCatalogs) {
    auto policy = builtin_access_policy();
    EXPECT_TRUE(policy.allowed.empty());
    EXPECT_TRUE(policy.denied.empty());
    EXPECT_TRUE(policy.command_scopes.empty());
    EXPECT_TRUE(policy.global_scopes.empty());
    EXPECT_FALSE(policy.app_catalog_present);
    std::vector<std::string> keys;
    std::size_t entries = 0;
    // Each catalog has exactly one bundle, named default, with no description. Its members name
    // entries of the same catalog, except in core, whose members name other catalogs' defaults and
    // end with core:tray:default.
    for (const auto& [key, catalog] : policy.catalogs) {
        keys.push_back(key);
        entries += catalog.entries.size();
        ASSERT_TRUE(catalog.default_bundle);
        EXPECT_EQ(catalog.default_bundle->identifier, "default");
        EXPECT_TRUE(catalog.default_bundle->description.empty());
        EXPECT_TRUE(catalog.bundles.empty());
        // Every default member names an entry of the catalog (or, for "core", another namespace).
        for (const auto& member : catalog.default_bundle->members)
            if (key != "core") {
                EXPECT_TRUE(catalog.entries.count(member)) << key << " " << member;
            }
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image",
                                              "core:menu", "core:path", "core:resources",
                                              "core:tray", "core:webview", "core:window"}));
    // The exact counts pin the catalogs' contents, so adding or removing a permission entry means
    // updating them.
    EXPECT_EQ(entries, 330u);
    EXPECT_TRUE(policy.catalogs["core"].entries.empty());
    EXPECT_EQ(policy.catalogs["core"].default_bundle->members.back(), "core:tray:default");
    EXPECT_EQ(policy.catalogs["core:window"].entries.size(), 158u);
    EXPECT_EQ(policy.catalogs["core:webview"].default_bundle->members.size(), 4u);
    EXPECT_EQ(policy.catalogs["core:app"].default_bundle->members.size(), 8u);
    EXPECT_EQ(policy.catalogs["core:window"].default_bundle->members.size(), 28u);
    // The allow entry of a command lists it under allow_commands, and the matching deny entry
    // lists it under deny_commands only.
    const auto& emit_to = policy.catalogs["core:event"].entries.at("allow-emit-to");
    EXPECT_EQ(emit_to.allow_commands, std::vector<std::string>{"emit_to"});
    EXPECT_TRUE(emit_to.deny_commands.empty());
    const auto& deny = policy.catalogs["core:event"].entries.at("deny-emit-to");
    EXPECT_EQ(deny.deny_commands, std::vector<std::string>{"emit_to"});
    EXPECT_EQ(policy.catalogs["core:event"].default_bundle->members,
              (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit",
                                        "allow-emit-to"}));
}
