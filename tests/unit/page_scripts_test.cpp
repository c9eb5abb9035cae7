/*
 * Checks the script list that build_page_scripts assembles for a page, and the single renderers it
 * is built from. The list test compares each slot with the piece rendered on its own, which pins
 * the order bridge, families, global page API, own scripts, then zoom, and pins each slot's
 * top-frame flag. The other tests render the request sender, metadata, initialization bundle and
 * family scripts one at a time. They check that no placeholder is left, that values land as JSON
 * string literals, and that raw templates end with a line break so wrapping stays intact.
 */
#include "bridge/core/page_scripts.h"
#include "bridge/core/script_templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veyra;

namespace {

// The sender test expects this key verbatim inside its JSON literal and counts how often it
// occurs, so a key with characters that rendering changes would fail those checks.
const std::string test_key = "rT1(x>Pw&]9K%a.$-Q:z";

// Plain substring search; an empty part always matches, because find returns 0 for it.
bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Every placeholder of a rendered script must be filled.
void expect_fully_rendered(const std::string& script) {
    // Only the prefixes are searched for, so a leftover placeholder of either kind is caught
    // whatever its name, and the failure prints the whole script.
    EXPECT_FALSE(contains(script, "__TEMPLATE_")) << script;
    EXPECT_FALSE(contains(script, "__RAW_")) << script;
}

// Holds the inputs for the list test; the sender is rendered once at construction and compared
// against slot 1 later.
struct ListFixture {
    std::string sender = *render_request_sender(test_key);
    // Each entry is {source, top_frame_only}; the flags alternate true then false, so the test
    // sees that each flag is carried through rather than replaced.
    std::vector<PageScript> families = {{"family_a();\n", true}, {"family_b();\n", false}};
    // Flagged false here, yet expected in the list with the flag set, which shows that the builder
    // overrides it.
    std::vector<PageScript> global_api = {{"global_api();", false}};
    std::vector<PageScript> own = {{"own_1();", true}, {"own_2();", false}};

    // Designated initialisers must follow PageScriptInputs' declaration order; any field left out
    // takes its default. Only the zoom flag varies between calls.
    PageScriptInputs inputs(bool zoom) const {
        return {.request_sender = sender,
                .invoke_key = test_key,
                .family_scripts = families,
                .global_api_scripts = global_api,
                .window_label = "main",
                .webview_label = "main",
                .own_scripts = own,
                .zoom_hotkeys = zoom};
    }
};

} // namespace

// The expected size is 4 bridge scripts + 2 family + 1 global API + 2 own = 9, plus 1 when zoom
// hotkeys are on = 10.
TEST(PageScripts, ListRunsBridgeThenFamiliesThenPageApiThenOwnThenZoom) {
    ListFixture fixture;
    for (bool zoom : {false, true}) {
        auto built = build_page_scripts(fixture.inputs(zoom));
        ASSERT_TRUE(built.ok()) << built.error().message;
        const auto& list = *built;
        ASSERT_EQ(list.size(), zoom ? 10u : 9u);

        // The four bridge scripts come first, in this order: bootstrap, request sender, metadata
        // for the two labels, initialization bundle.
        EXPECT_EQ(list[0].source, script_templates::bootstrap());
        EXPECT_EQ(list[1].source, fixture.sender);
        EXPECT_EQ(list[2].source, *render_metadata("main", "main"));
        EXPECT_EQ(list[3].source, *render_initialization_bundle({.invoke_key = test_key}));
        // Each family script gets its own function scope and keeps its flag.
        EXPECT_EQ(list[4].source, "(function () { family_a();\n })();");
        EXPECT_TRUE(list[4].top_frame_only);
        EXPECT_EQ(list[5].source, "(function () { family_b();\n })();");
        EXPECT_FALSE(list[5].top_frame_only);
        // Global page-API scripts always go to the top frame only; the web
        // view's own scripts keep their own flags.
        EXPECT_EQ(list[6].source, "global_api();");
        EXPECT_TRUE(list[6].top_frame_only);
        EXPECT_EQ(list[7].source, "own_1();");
        EXPECT_TRUE(list[7].top_frame_only);
        EXPECT_EQ(list[8].source, "own_2();");
        EXPECT_FALSE(list[8].top_frame_only);
        if (zoom) {
            EXPECT_EQ(list[9].source, *render_zoom_script());
            EXPECT_TRUE(list[9].top_frame_only);
        }
        // All four bridge scripts run only in the top frame.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(list[i].top_frame_only) << i;
    }
}

// With only the sender and key given, every list field defaults to empty, so just the four bridge
// scripts remain, each top-frame only and fully rendered.
TEST(PageScripts, EmptyInputsGiveTheFourBridgeScripts) {
    std::string sender = *render_request_sender(test_key);
    auto built = build_page_scripts({.request_sender = sender, .invoke_key = test_key});
    ASSERT_TRUE(built.ok());
    ASSERT_EQ(built->size(), 4u);
    for (const auto& script : *built) {
        EXPECT_TRUE(script.top_frame_only);
        expect_fully_rendered(script.source);
    }
}

// "bad\xc3" ends in a lone UTF-8 lead byte; the failure to render it fails the whole list rather
// than dropping one script, and the message names which label was at fault.
TEST(PageScripts, UnrenderableLabelFailsTheList) {
    std::string sender = *render_request_sender(test_key);
    auto built = build_page_scripts({.request_sender = sender,
                                     .invoke_key = test_key,
                                     .window_label = "main",
                                     .webview_label = "bad\xc3"});
    ASSERT_FALSE(built.ok());
    EXPECT_TRUE(contains(built.error().message, "webview label")) << built.error().message;
}

// The sender carries the key, the OS name, the channel's fetch command, and the payload encoder
// template inlined as a function value.
TEST(PageScripts, RequestSenderCarriesItsValues) {
    auto sender = render_request_sender(test_key);
    ASSERT_TRUE(sender.ok());
    expect_fully_rendered(*sender);
    EXPECT_TRUE(
        contains(*sender, "const __VEYRA_INVOKE_KEY__ = JSON.parse('\"" + test_key + "\"');"));
    EXPECT_TRUE(contains(*sender, R"(const osName = JSON.parse('"linux"');)"));
    EXPECT_TRUE(contains(
        *sender,
        R"(const fetchChannelDataCommand = JSON.parse('"plugin:__VEYRA_CHANNEL__|fetch"');)"));
    EXPECT_TRUE(contains(*sender, "const processIpcMessage = " +
                                      std::string(script_templates::payload_encoder())));
    // The key appears once: as the value of its constant, nowhere else.
    EXPECT_EQ(sender->find(test_key), sender->rfind(test_key));
}

// Slashes, colons, dashes, underscores and non-ASCII letters all come out unchanged inside plain
// double-quoted literals.
TEST(PageScripts, MetadataWritesLabelsAsStringLiterals) {
    auto metadata = render_metadata("win-1/a:b_c", "größe");
    ASSERT_TRUE(metadata.ok());
    EXPECT_TRUE(contains(*metadata, R"(currentWindow: { label: "win-1/a:b_c" })"));
    EXPECT_TRUE(contains(*metadata, R"(currentWebview: { label: "größe" })"));
    expect_fully_rendered(*metadata);
}

TEST(PageScripts, InitializationBundleFillsItsPartsInOrder) {
    auto bundle = render_initialization_bundle({.invoke_key = test_key});
    ASSERT_TRUE(bundle.ok());
    expect_fully_rendered(*bundle);
    const std::string& text = *bundle;
    // rfind with a start of 0 can only match at position 0, so this is a prefix test; the empty
    // line after the opening is the unused freeze slot.
    EXPECT_EQ(text.rfind(";(function () {\n\n\n", 0), 0u) << "the freeze part is empty when off";
    // The last five characters close the function wrapper the bundle opened, followed by a line
    // break.
    EXPECT_EQ(text.substr(text.size() - 5), "})()\n");
    EXPECT_FALSE(contains(text, "Object.freeze(Object.prototype)"));

    // The parts run in the order pattern, dispatcher, core, event delivery.
    auto pattern = text.find(R"(__veyraDeepFreeze(JSON.parse('{"pattern":"brownfield"}')))");
    auto dispatcher = text.find(R"(const isolationOrigin = JSON.parse('""');)");
    auto core = text.find(R"(const protocolScheme = JSON.parse('"http"');)");
    auto event =
        text.find("Object.defineProperty(window, '__internal_unstable_listeners_function_id__'");
    ASSERT_NE(pattern, std::string::npos);
    ASSERT_NE(dispatcher, std::string::npos);
    ASSERT_NE(core, std::string::npos);
    ASSERT_NE(event, std::string::npos);
    EXPECT_LT(pattern, dispatcher);
    EXPECT_LT(dispatcher, core);
    EXPECT_LT(core, event);
    EXPECT_TRUE(contains(text, R"(const osName = JSON.parse('"linux"');)"));
    EXPECT_TRUE(contains(text, "window['__internal_unstable_listeners_object_id__']"));
    // The core part has no place for the key: the bundle never carries it.
    EXPECT_FALSE(contains(text, test_key));
}

// Each option is switched on alone: the https scheme changes the protocol literal, freezing fills
// the slot after the opening, and the isolation pattern changes the frozen pattern object.
TEST(PageScripts, InitializationBundleFollowsItsOptions) {
    auto secure = render_initialization_bundle({.use_https_scheme = true, .invoke_key = test_key});
    ASSERT_TRUE(secure.ok());
    EXPECT_TRUE(contains(*secure, R"(const protocolScheme = JSON.parse('"https"');)"));

    auto frozen = render_initialization_bundle({.freeze_prototype = true, .invoke_key = test_key});
    ASSERT_TRUE(frozen.ok());
    EXPECT_EQ(frozen->rfind(";(function () {\nObject.freeze(Object.prototype)\n\n", 0), 0u);

    auto isolation = render_initialization_bundle(
        {.pattern = RequestPattern::isolation, .invoke_key = test_key});
    ASSERT_TRUE(isolation.ok());
    EXPECT_TRUE(contains(*isolation, R"(JSON.parse('{"pattern":"isolation"}'))"));
}

// The event family embeds the listener-removal snippet rendered with the same argument names, so
// the two renders must agree for the contains check to pass.
TEST(PageScripts, FamilyScriptsCarryTheirValues) {
    auto path = render_path_family_script();
    ASSERT_TRUE(path.ok());
    EXPECT_TRUE(
        contains(*path, R"(value: { sep: JSON.parse('"/"'), delimiter: JSON.parse('":"') })"));

    auto event = render_event_family_script();
    auto removal = render_listener_removal("event", "eventId");
    ASSERT_TRUE(event.ok());
    ASSERT_TRUE(removal.ok());
    EXPECT_TRUE(contains(*event, "unregisterListener: (event, eventId) => " + *removal));
    EXPECT_TRUE(contains(*removal, "listeners[event]"));
    EXPECT_TRUE(contains(*removal, "forEvent[eventId]"));
    EXPECT_TRUE(contains(*removal, "window['__internal_unstable_listeners_object_id__']"));

    auto drag = render_drag_region_script();
    auto zoom = render_zoom_script();
    ASSERT_TRUE(drag.ok());
    ASSERT_TRUE(zoom.ok());
    // Pointers let one loop go over four separately held results without copying the strings.
    for (const std::string* script : {&*path, &*event, &*drag, &*zoom})
        expect_fully_rendered(*script);
    EXPECT_TRUE(contains(*drag, R"(const osName = JSON.parse('"linux"');)"));
    EXPECT_TRUE(contains(*drag, "'data-veyra-drag-region'"));
    EXPECT_TRUE(contains(*zoom, R"(const osName = JSON.parse('"linux"');)"));
}

TEST(PageScripts, TemplatesEndWithALineBreak) {
    // A family script is wrapped as "(function () { " + text + " })();": a
    // text ending in a line comment would swallow the closing part.
    for (auto text : {script_templates::path_family(), script_templates::event_family(),
                      script_templates::drag_region(), script_templates::bootstrap(),
                      script_templates::zoom()}) {
        // Asserted first so that back() is never called on an empty view.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
    }
}
