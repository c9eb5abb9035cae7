/*
 * Checks the event-name rule, the JSON form of event targets, and the rules that decide which
 * listener targets an emitted event reaches. Each test is a table of inputs and expected outcomes,
 * walked by a loop that streams the failing input into the gtest message. The matching tests share
 * the `accepted` helper. It runs a predicate over a fixed list of listener targets and joins the
 * JSON of those it accepts, so each whole row is compared as one string in list order.
 */
#include "bridge/events/event_name.h"
#include "bridge/events/event_target.h"

#include <gtest/gtest.h>

using namespace veyra;

// Names in any script pass, as do letters, digits and letter-like numbers, plus the four marks;
// the empty name passes too. Spaces, dots, quotes, semicolons, emoji and malformed bytes are
// refused.
TEST(EventName, LettersAndNumbersOfAnyScriptAndFourMarks) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"veyra://resize", true},
        {"a/b:c-d_e", true},
        {"", true},
        {"größe", true},
        {"\xd9\xa3\xd9\xa4", true}, // Arabic-Indic digits three and four
        {"Ⅻ", true},                // a letter-like number (Nl)
        {"事件", true},
        {"with space", false},
        {"dot.name", false},
        {"quote'", false},
        {"semi;colon", false},
        {"emoji😀", false},
        {"\xff\xfe", false}, // not UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_valid_event_name(c.name), c.valid) << c.name;
    // The message lists the permitted marks and ends with the name exactly as given, with no
    // quoting.
    EXPECT_EQ(invalid_event_name_error("a b"),
              "only alphanumeric, '-', '/', ':', '_' permitted for event names: a b");
}

// The written form puts "kind" first, then "label" only for kinds that carry one, with no
// whitespace, so it can be compared as plain text. Reading it back must yield an equal
// EventTarget.
TEST(EventTarget, WritesKindThenLabelWithoutSpacesAndReadsItBack) {
    struct Case {
        EventTarget target;
        const char* json;
    };
    const Case cases[] = {
        {EventTarget::any(), R"({"kind":"Any"})"},
        {EventTarget::app(), R"({"kind":"App"})"},
        {EventTarget::any_label("main"), R"({"kind":"AnyLabel","label":"main"})"},
        {EventTarget::window("main"), R"({"kind":"Window","label":"main"})"},
        {EventTarget::webview("w-1"), R"({"kind":"Webview","label":"w-1"})"},
        {EventTarget::webview_window("x"), R"({"kind":"WebviewWindow","label":"x"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(event_target_json(c.target), c.json);
        // This is the round trip: each expected JSON text is parsed and must equal the target that
        // produced it.
        EXPECT_EQ(nlohmann::json::parse(c.json).get<EventTarget>(), c.target) << c.json;
    }
    // A label on a kind without one is ignored.
    EXPECT_EQ(nlohmann::json::parse(R"({"kind":"Any","label":"x"})").get<EventTarget>(),
              EventTarget::any());
}

// Failures surface as nlohmann exceptions whose what() text, including the exception id, is
// compared exactly. A missing "kind" is reported before a missing label. A bare string fails at
// the at() lookup rather than with a variant error.
TEST(EventTarget, MalformedTargetsFailWithTheReadersMessage) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"label":"main"})", "[json.exception.out_of_range.403] key 'kind' not found"},
        {R"({"kind":"Window"})", "[json.exception.out_of_range.403] key 'label' not found"},
        {R"({"kind":7})", "[json.exception.type_error.302] type must be string, but is number"},
        {R"({"kind":"Everyone"})",
         "[json.exception.other_error.501] unknown variant `Everyone`, expected one of `Any`, "
         "`AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
        {R"("Any")", "[json.exception.type_error.304] cannot use at() with string"},
    };
    for (const auto& c : cases) {
        try {
            (void)nlohmann::json::parse(c.json).get<EventTarget>();
            // No exception means the malformed text was accepted. This records the failure and the
            // loop goes on to the next case.
            ADD_FAILURE() << c.json << " was read";
        } catch (const nlohmann::json::exception& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

namespace {

// Every listener target of one label (and the other label, and App) that a
// matching rule can be asked about.
const EventTarget listener_targets[] = {
    EventTarget::any(),           EventTarget::any_label("main"),
    EventTarget::app(),           EventTarget::window("main"),
    EventTarget::webview("main"), EventTarget::webview_window("main"),
    EventTarget::window("other"), EventTarget::any_label("other"),
};

// Visits listener_targets in declaration order, so the joined output always follows that order no
// matter which targets match.
std::string accepted(const std::function<bool(const EventTarget&)>& matches) {
    std::string list;
    for (const auto& target : listener_targets)
        if (matches(target))
            list += (list.empty() ? "" : " ") + event_target_json(target);
    return list;
}

} // namespace

// AnyLabel "main" reaches every listener labelled "main" plus Any. Each kind-specific target
// reaches Any, AnyLabel "main" and only its own kind. No emission reaches the "other" targets, and
// App reaches only Any and App.
TEST(EventTarget, EmitToTargetAcceptsTheTableOfListenerTargets) {
    struct Case {
        EventTarget emitted;
        const char* accepted;
    };
    const Case cases[] = {
        {EventTarget::any_label("main"),
         R"({"kind":"Any"} {"kind":"AnyLabel","label":"main"} {"kind":"Window","label":"main"} )"
         R"({"kind":"Webview","label":"main"} {"kind":"WebviewWindow","label":"main"})"},
        {EventTarget::window("main"),
         R"({"kind":"Any"} {"kind":"AnyLabel","label":"main"} {"kind":"Window","label":"main"})"},
        {EventTarget::webview("main"),
         R"({"kind":"Any"} {"kind":"AnyLabel","label":"main"} {"kind":"Webview","label":"main"})"},
        {EventTarget::webview_window("main"),
         R"({"kind":"Any"} {"kind":"AnyLabel","label":"main"} )"
         R"({"kind":"WebviewWindow","label":"main"})"},
        {EventTarget::app(), R"({"kind":"Any"} {"kind":"App"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accepted([&](const EventTarget& listener) {
                      return emit_target_matches(c.emitted, listener);
                  }),
                  c.accepted)
            << event_target_json(c.emitted);
}

// Unlike an emission to Window "main", a window event skips AnyLabel "main" and Webview "main". It
// still reaches Any, Window "main" and WebviewWindow "main".
TEST(EventTarget, WindowEventsSkipAnyLabelListeners) {
    EXPECT_EQ(accepted([](const EventTarget& listener) {
                  return window_event_matches("main", listener);
              }),
              R"({"kind":"Any"} {"kind":"Window","label":"main"} )"
              R"({"kind":"WebviewWindow","label":"main"})");
}
