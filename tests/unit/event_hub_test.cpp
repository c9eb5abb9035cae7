/*
 * Checks the event bridge between native code and pages. listen_script and emit_script produce the
 * exact JavaScript run in a page. ListenerStore hands out listener identifiers and keeps records
 * per web view and document. EventHub ties these to a host's pages for listen, unlisten, emit and
 * close handling. FakeHost stands in for the web views: a page records a script only if the
 * document it was aimed at is still shown, and can be set to fail or to move to a new document
 * during evaluation.
 */
#include "bridge/events/event_hub.h"
#include "bridge/events/event_scripts.h"
#include "bridge/events/window_events.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace veyra;

TEST(EventScripts, ListenAndEmitScriptsAreExactlyFormatted) {
    // The script creates the listeners object and the event's slot only when they are absent. It
    // then defines the listener under its identifier as configurable, with the target JSON
    // inserted exactly as given.
    EXPECT_EQ(
        listen_script("veyra://resize", R"({"kind":"Window","label":"main"})", 7, 0),
        "(function () { if (window['__internal_unstable_listeners_object_id__'] === undefined) "
        "{ Object.defineProperty(window, '__internal_unstable_listeners_object_id__', { value: "
        "Object.create(null) }); } const listeners = "
        "window['__internal_unstable_listeners_object_id__']; if "
        "(listeners['veyra://resize'] === undefined) { Object.defineProperty(listeners, "
        "'veyra://resize', { value: Object.create(null) }); } "
        "Object.defineProperty(listeners['veyra://resize'], 0, { value: { target: "
        "{\"kind\":\"Window\",\"label\":\"main\"}, handlerId: 7 }, configurable: true }); })()");
    const std::uint32_t ids[] = {3, 10, 4294967295u};
    // Identifiers are written in decimal in the order passed, up to the largest 32-bit value, and
    // an empty list gives [].
    EXPECT_EQ(emit_script("a/b", R"({"x":1})", ids),
              "(function () { const fn = window['__internal_unstable_listeners_function_id__']; "
              "fn && fn({event: 'a/b', payload: {\"x\":1}}, [3,10,4294967295]) })()");
    EXPECT_EQ(emit_script("e", "null", {}),
              "(function () { const fn = window['__internal_unstable_listeners_function_id__']; "
              "fn && fn({event: 'e', payload: null}, []) })()");
}

TEST(ListenerStore, IdentifiersCountFromZeroWrapAndPassOverTheOnesInUse) {
    ListenerStore store;
    // Reserves an identifier, records a listener under it for the given document, and returns it
    // once the reservation ends.
    auto record = [&store](DocumentId document) {
        auto reserved = store.reserve_event_id();
        store.add("main", document, "e", {reserved.id(), EventTarget::any()}, [] { return true; });
        return reserved.id();
    };
    // The counter only moves forward: id 1 is handed out and given back unused, yet record(2) gets
    // 2, not 1.
    EXPECT_EQ(record(1), 0u);
    EXPECT_EQ(store.reserve_event_id().id(), 1u); // given back unused
    EXPECT_EQ(record(2), 2u);
    auto pending = store.reserve_event_id(); // a listen still under way
    EXPECT_EQ(pending.id(), 3u);

    // Come round, the counter passes over the identifiers of the listeners
    // and of the listen under way.
    store.set_next_event_id(0xFFFFFFFFu);
    // After the largest value the counter wraps to 0. Since 0 and 2 belong to listeners and 3 to
    // pending, the reservations give the largest value, then 1, then 4.
    EXPECT_EQ(store.reserve_event_id().id(), 0xFFFFFFFFu);
    EXPECT_EQ(store.reserve_event_id().id(), 1u);
    EXPECT_EQ(store.reserve_event_id().id(), 4u);

    // Unlistening and the end of a page give their identifiers back.
    store.remove("e", 0);
    store.remove_document(2);
    store.set_next_event_id(0);
    // 0 and 2 are free again, but pending still holds 3, so counting from 0 gives 0, 1, 2, 4.
    for (std::uint32_t expected : {0u, 1u, 2u, 4u})
        EXPECT_EQ(store.reserve_event_id().id(), expected);
}

namespace {

// Web views that record the scripts they run: those for the document they
// show when the script's turn comes (here, at once).
struct FakeHost : EventHost {
    struct Page : EventPage {
        std::string m_label, m_window_label;
        DocumentId shown = 0;
        std::vector<std::string> scripts;
        bool fails = false;
        // The next document commits while a script is on its way.
        bool commits_meanwhile = false;
        const std::string& label() const override { return m_label; }
        const std::string& window_label() const override { return m_window_label; }
        DocumentId document() const override { return shown; }
        // The failure check comes first. With commits_meanwhile, the shown document moves on
        // before the comparison, so a script aimed at the document that was shown is dropped. A
        // dropped script is still reported as a success.
        Status evaluate(DocumentId document, std::string script) override {
            if (fails)
                return Error{"evaluation failed"};
            if (commits_meanwhile)
                ++shown;
            if (document == shown)
                scripts.push_back(std::move(script));
            return {};
        }
    };
    DocumentId last_document = 0;
    std::map<std::string, std::shared_ptr<Page>> views;

    // Document numbers come from one counter shared by all views, so no two views start on the
    // same document.
    std::shared_ptr<Page> add(const std::string& label, const std::string& window_label) {
        auto page = std::make_shared<Page>();
        page->m_label = label;
        page->m_window_label = window_label;
        page->shown = ++last_document;
        views[label] = page;
        return page;
    }
    // std::map iterates in label order, so "main" comes before "side"; the failure test relies on
    // this.
    std::vector<std::shared_ptr<EventPage>> pages() override {
        std::vector<std::shared_ptr<EventPage>> list;
        for (auto& [label, page] : views)
            list.push_back(page);
        return list;
    }
    // Returning nullptr for an unknown label lets a test model a closed web view by erasing it
    // from views.
    std::shared_ptr<EventPage> page(const std::string& label) override {
        auto found = views.find(label);
        return found == views.end() ? nullptr : found->second;
    }
};

// The script an emit should have run in a page for the given event, payload text and matching
// identifiers.
std::string delivery(const std::string& event, const std::string& payload,
                     std::vector<std::uint32_t> ids) {
    return emit_script(event, payload, ids);
}

class EventHubTest : public testing::Test {
protected:
    // Members are initialised in declaration order, so host exists before the pages are added and
    // before hub is given it.
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<FakeHost::Page> main = host->add("main", "main");
    std::shared_ptr<FakeHost::Page> side = host->add("side", "main");
    EventHub hub{host};

    // A listen of the document that the web view with the label shows.
    Result<std::uint32_t> listen(const std::string& label, const std::string& event,
                                 const EventTarget& target, std::uint32_t handler,
                                 EventHub* on = nullptr) {
        // A label with no view listens with a document number that no page shows, so the hub's own
        // lookup decides the outcome.
        auto page = host->views.count(label) ? host->views[label] : nullptr;
        // Passing on aims the same helper at a separate hub.
        return (on ? *on : hub).listen(label, page ? page->shown : 99, event, target, handler);
    }

    // Registers the listeners of the matching edge cases in "main", ids 0..5.
    void listen_all_kinds(const std::string& event) {
        // On a fresh hub the ids are any 0, any_label 1, window 2, webview 3, webview_window 4 and
        // app 5. Later expected id lists follow this mapping.
        for (const auto& target : {EventTarget::any(), EventTarget::any_label("main"),
                                   EventTarget::window("main"), EventTarget::webview("main"),
                                   EventTarget::webview_window("main"), EventTarget::app()})
            ASSERT_TRUE(listen("main", event, target, 1).ok());
        // The listen scripts are cleared, so later checks see only the emit scripts.
        main->scripts.clear();
    }
};

} // namespace

TEST_F(EventHubTest, ListenRunsTheListenScriptAndAnswersTheNextIdentifier) {
    auto id = listen("main", "veyra://resize", EventTarget::window("main"), 7);
    ASSERT_TRUE(id.ok());
    EXPECT_EQ(*id, 0u);
    ASSERT_EQ(main->scripts.size(), 1u);
    EXPECT_EQ(main->scripts[0],
              listen_script("veyra://resize", R"({"kind":"Window","label":"main"})", 7, 0));
    EXPECT_EQ(hub.listeners().listeners("main", "veyra://resize"),
              (std::vector<JsListener>{{0, EventTarget::window("main")}}));
    // Identifiers are shared by all web views: the next listen, in side, gets 1.
    EXPECT_EQ(*listen("side", "x", EventTarget::any(), 8), 1u);

    // A label with no web view fails, as does a page whose evaluation fails, and the failed listen
    // leaves no record.
    EXPECT_FALSE(listen("gone", "x", EventTarget::any(), 1).ok());
    side->fails = true;
    EXPECT_FALSE(listen("side", "y", EventTarget::any(), 1).ok());
    EXPECT_TRUE(hub.listeners().listeners("side", "y").empty());
}

// Values from pages reach the scripts as their JSON texts, unchanged by the
// template: nothing in them ends a string or the script early, and text that
// looks like a placeholder is not filled in.
TEST_F(EventHubTest, HostileValuesStayJsonLiteralsInTheListenAndEmitScripts) {
    struct Case {
        std::string text;
        std::string literal; // the text's JSON string literal
    };
    // The texts cover quotes, a closing script tag, line and paragraph separators, backslashes, a
    // quote-breaking sequence, control characters and placeholder-like names. Each literal is what
    // the JSON encoder writes; the two separators stay raw, as JSON allows.
    const std::vector<Case> cases = {
        {"it's \"quoted\"", R"("it's \"quoted\"")"},
        {"</script><script>alert(1)</script>", R"("</script><script>alert(1)</script>")"},
        {"line\u2028para\u2029", "\"line\u2028para\u2029\""},
        {"back\\slash\\", R"("back\\slash\\")"},
        {"'); alert(1); ('", R"("'); alert(1); ('")"},
        {"\n\r\t\x01", R"("\n\r\t\u0001")"},
        {"__RAW_event__ __RAW_payload__ __RAW_target__",
         R"("__RAW_event__ __RAW_payload__ __RAW_target__")"},
    };
    const std::string object = "window['__internal_unstable_listeners_object_id__']";
    std::uint32_t next_id = 0;
    for (const auto& [text, literal] : cases) {
        SCOPED_TRACE(literal);
        main->scripts.clear();
        ASSERT_TRUE(listen("main", "e", EventTarget::window(text), 3).ok());
        ASSERT_TRUE(hub.emit("e", nlohmann::json{{"value", text}}).ok());
        ASSERT_EQ(main->scripts.size(), 2u);
        // The target's label appears as its JSON literal inside the target object, and the
        // listener's identifier follows the running count.
        EXPECT_EQ(
            main->scripts[0],
            "(function () { if (" + object +
                " === undefined) { Object.defineProperty(window, "
                "'__internal_unstable_listeners_object_id__', { value: Object.create(null) }); } "
                "const listeners = " +
                object +
                "; if (listeners['e'] === undefined) { "
                "Object.defineProperty(listeners, 'e', { value: Object.create(null) }); } "
                "Object.defineProperty(listeners['e'], " +
                std::to_string(next_id) + ", { value: { target: {\"kind\":\"Window\",\"label\":" +
                literal + "}, handlerId: 3 }, configurable: true }); })()");
        ++next_id;
        // Listeners pile up in main across cases, so each emit lists every identifier given so
        // far; the third case lists 0,1,2.
        std::string ids;
        for (std::uint32_t id = 0; id < next_id; ++id)
            ids += (id ? "," : "") + std::to_string(id);
        EXPECT_EQ(
            main->scripts[1],
            "(function () { const fn = window['__internal_unstable_listeners_function_id__']; "
            "fn && fn({event: 'e', payload: {\"value\":" +
                literal + "}}, [" + ids + "]) })()");
    }
}

TEST_F(EventHubTest, EmitReachesEveryListenerOfTheNameInEachWebView) {
    listen_all_kinds("e");
    ASSERT_TRUE(listen("side", "e", EventTarget::window("other"), 2).ok());
    ASSERT_TRUE(listen("side", "unrelated", EventTarget::any(), 2).ok());
    side->scripts.clear();
    // Every listener of the name is listed whatever its target, including app and side's
    // window("other"). Side's listener of another name is not, and side's listener of e has id 6
    // because main's six came first.
    ASSERT_TRUE(hub.emit("e", nullptr).ok());
    EXPECT_EQ(main->scripts, (std::vector<std::string>{delivery("e", "null", {0, 1, 2, 3, 4, 5})}));
    EXPECT_EQ(side->scripts, (std::vector<std::string>{delivery("e", "null", {6})}));
}

TEST_F(EventHubTest, EmitToTargetAndToWindowSelectByTheTables) {
    listen_all_kinds("e");
    ASSERT_TRUE(listen("side", "e", EventTarget::window("other"), 2).ok());
    side->scripts.clear();
    nlohmann::json payload = {{"n", 1}};
    // Selection follows the ids above. webview("main") reaches any, any_label and webview (0,1,3).
    // Window "main" reaches any, window and webview_window (0,2,4). any reaches all six, and only
    // it reaches side's window("other") listener.
    ASSERT_TRUE(hub.emit_to(EventTarget::webview("main"), "e", payload).ok());
    ASSERT_TRUE(hub.emit_to_window("main", "e", payload).ok());
    ASSERT_TRUE(hub.emit_to(EventTarget::any(), "e", payload).ok());
    EXPECT_EQ(main->scripts, (std::vector<std::string>{
                                 delivery("e", R"({"n":1})", {0, 1, 3}),
                                 delivery("e", R"({"n":1})", {0, 2, 4}),
                                 delivery("e", R"({"n":1})", {0, 1, 2, 3, 4, 5}),
                             }));
    // A web view with listeners of the name, none matching, gets [].
    EXPECT_EQ(side->scripts, (std::vector<std::string>{delivery("e", R"({"n":1})", {}),
                                                       delivery("e", R"({"n":1})", {}),
                                                       delivery("e", R"({"n":1})", {6})}));
}

TEST_F(EventHubTest, DragEventsGoToTheLabelOnlyWhenEveryWebViewOfTheWindowCarriesIt) {
    listen_all_kinds("veyra://drag-over");
    // "side" sits in window "main" with another label: a window event.
    ASSERT_TRUE(hub.emit_drag_event("main", "veyra://drag-over", nullptr).ok());
    host->views.erase("side");
    ASSERT_TRUE(hub.emit_drag_event("main", "veyra://drag-over", nullptr).ok());
    EXPECT_EQ(main->scripts,
              (std::vector<std::string>{delivery("veyra://drag-over", "null", {0, 2, 4}),
                                        delivery("veyra://drag-over", "null", {0, 1, 2, 3, 4})}));
}

TEST_F(EventHubTest, UnlistenRemovesTheIdentifierFromEveryWebView) {
    ASSERT_TRUE(listen("main", "e", EventTarget::any(), 1).ok());
    ASSERT_TRUE(listen("main", "e", EventTarget::any(), 1).ok());
    // A record added straight into the store for side with identifier 0, the same as main's first
    // listener. Unlisten by name and identifier removes both.
    hub.listeners().add("side", side->shown, "e", {0, EventTarget::any()}, [] { return true; });
    hub.unlisten("e", 0);
    // An unlisten of another name leaves main's identifier 1 under e in place.
    hub.unlisten("other", 1);
    EXPECT_EQ(hub.listeners().listeners("main", "e"),
              (std::vector<JsListener>{{1, EventTarget::any()}}));
    EXPECT_TRUE(hub.listeners().listeners("side", "e").empty());
}

TEST_F(EventHubTest, FailuresEmitNothingOrStopAtTheFailingWebView) {
    listen_all_kinds("e");
    ASSERT_TRUE(listen("side", "e", EventTarget::any(), 1).ok());
    side->scripts.clear();

    // Event names allow only letters, digits and - / : _, so a space or a dot fails before any
    // script runs.
    auto invalid = hub.emit_to(EventTarget::window("main"), "bad name", nullptr);
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().message,
              "only alphanumeric, '-', '/', ':', '_' permitted for event names: bad name");
    EXPECT_FALSE(hub.emit_to_window("main", "bad.name", nullptr).ok());

    // A payload that cannot be written as JSON fails the whole emit before any page gets a script.
    auto unwritable = hub.emit("e", std::string("\xff"));
    ASSERT_FALSE(unwritable.ok());
    EXPECT_NE(unwritable.error().message.find("invalid UTF-8"), std::string::npos);
    EXPECT_TRUE(main->scripts.empty());

    // Web views are visited in label order: "main" fails, "side" is not reached.
    main->fails = true;
    auto failed = hub.emit("e", nullptr);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "evaluation failed");
    EXPECT_TRUE(side->scripts.empty());

    // A web view that is gone is passed over.
    host->views.erase("main");
    // With main erased, the same emit succeeds and reaches side alone.
    EXPECT_TRUE(hub.emit("e", nullptr).ok());
    EXPECT_EQ(side->scripts.size(), 1u);
}

TEST_F(EventHubTest, OnlyWindowOrWebviewWindowListenersOfTheLabelTakeOverClosing) {
    const char* close = "veyra://close-requested";
    struct Case {
        EventTarget target;
        const char* event;
        bool page_task;
    };
    const Case cases[] = {
        {EventTarget::any(), close, false},
        {EventTarget::any_label("main"), close, false},
        {EventTarget::webview("main"), close, false},
        {EventTarget::window("other"), close, false},
        {EventTarget::window("main"), "veyra://close", false},
        {EventTarget::window("main"), close, true},
        {EventTarget::webview_window("main"), close, true},
    };
    for (const auto& c : cases) {
        // A fresh hub per case keeps listeners from earlier cases from counting.
        EventHub fresh{host};
        ASSERT_TRUE(listen("side", c.event, c.target, 1, &fresh).ok());
        EXPECT_EQ(fresh.close_is_page_task("main"), c.page_task) << event_target_json(c.target);
    }
}

TEST_F(EventHubTest, ListenersEndWithTheirDocumentAndOnlyShownOnesTakeOverClosing) {
    const char* close = "veyra://close-requested";
    ASSERT_TRUE(listen("main", close, EventTarget::window("main"), 1).ok());
    ASSERT_TRUE(listen("side", close, EventTarget::webview_window("main"), 2).ok());
    ASSERT_TRUE(listen("side", "e", EventTarget::any(), 3).ok());
    // Both main's and side's listeners would make closing a page task at this point.
    ASSERT_TRUE(hub.close_is_page_task("main"));

    // A new document in "main" ends its records; "side" keeps its own.
    hub.page_ended(main->shown++);
    EXPECT_TRUE(hub.listeners().listeners("main", close).empty());
    // Still true through side's webview_window listener.
    EXPECT_TRUE(hub.close_is_page_task("main"));
    // A document that a web view no longer shows does not count, even
    // before its records end, and gets no emit script.
    DocumentId ended = side->shown++;
    // Side moved to a new document without page_ended, so its listener still exists but no longer
    // counts.
    EXPECT_FALSE(hub.close_is_page_task("main"));
    side->scripts.clear();
    ASSERT_TRUE(hub.emit("e", nullptr).ok());
    EXPECT_TRUE(side->scripts.empty());
    hub.page_ended(ended);
    // page_ended then removes all of side's records for that document, its close listener
    // included.
    EXPECT_TRUE(hub.listeners().listeners("side", "e").empty());

    // Unlisten of an identifier whose record ended removes nothing else, and
    // identifiers keep counting.
    hub.unlisten(close, 0);
    // The counter goes on to 3, though 0, 1 and 2 are all free again.
    EXPECT_EQ(*listen("main", close, EventTarget::window("main"), 4), 3u);
    EXPECT_TRUE(hub.close_is_page_task("main"));
}

// A listen that finishes after its document ended leaves nothing: no script
// in the next document, no record, no say over closing.
TEST_F(EventHubTest, ALateListenRecordsNothing) {
    const char* close = "veyra://close-requested";
    DocumentId ended = main->shown++;
    // A listen naming a document the view no longer shows fails at once.
    EXPECT_FALSE(hub.listen("main", ended, close, EventTarget::window("main"), 1).ok());
    // The document ends while the listen script is on its way.
    main->commits_meanwhile = true;
    // The evaluation moves main to its next document, so the script is dropped and the listen
    // reports failure.
    EXPECT_FALSE(listen("main", close, EventTarget::window("main"), 1).ok());
    EXPECT_TRUE(main->scripts.empty());
    EXPECT_TRUE(hub.listeners().listeners("main", close).empty());
    EXPECT_FALSE(hub.close_is_page_task("main"));
}

TEST(BuiltinEvents, NamesPayloadsAndDelivery) {
    using Delivery = BuiltinEvent::Delivery;
    struct Case {
        WindowEvent event;
        const char* name;
        const char* payload;
        Delivery delivery;
    };
    // Keys come out sorted, as nlohmann::json's default object keeps them. Positions and the scale
    // factor come out as JSON floats even when given as integers, while sizes stay integers. Focus
    // splits into focus and blur with no payload. A drag without paths leaves out the paths key,
    // and leave has a null payload.
    const Case cases[] = {
        {window_events::Resized{2400, 1600}, "veyra://resize", R"({"height":1600,"width":2400})",
         Delivery::window},
        {window_events::Moved{-10, 20}, "veyra://move", R"({"x":-10,"y":20})", Delivery::window},
        {window_events::CloseRequested{}, "veyra://close-requested", "null", Delivery::window},
        {window_events::Destroyed{}, "veyra://destroyed", "null", Delivery::window},
        {window_events::Focused{true}, "veyra://focus", "null", Delivery::window},
        {window_events::Focused{false}, "veyra://blur", "null", Delivery::window},
        {window_events::ScaleFactorChanged{2, 2400, 1600}, "veyra://scale-change",
         R"({"scaleFactor":2.0,"size":{"height":1600,"width":2400}})", Delivery::window},
        {window_events::ThemeChanged{Theme::dark}, "veyra://theme-changed", R"("dark")",
         Delivery::window},
        {window_events::ThemeChanged{Theme::light}, "veyra://theme-changed", R"("light")",
         Delivery::window},
        {window_events::DragDrop{{DragDropEvent::Kind::enter, {"/tmp/a b"}, 1.5, 2}},
         "veyra://drag-enter", R"({"paths":["/tmp/a b"],"position":{"x":1.5,"y":2.0}})",
         Delivery::drag},
        {window_events::DragDrop{{DragDropEvent::Kind::over, {}, 3, 4}}, "veyra://drag-over",
         R"({"position":{"x":3.0,"y":4.0}})", Delivery::drag},
        {window_events::DragDrop{{DragDropEvent::Kind::drop, {"/x"}, 3, 4}}, "veyra://drag-drop",
         R"({"paths":["/x"],"position":{"x":3.0,"y":4.0}})", Delivery::drag},
        {window_events::DragDrop{{DragDropEvent::Kind::leave, {}, 0, 0}}, "veyra://drag-leave",
         "null", Delivery::drag},
    };
    for (const auto& c : cases) {
        auto event = builtin_event(c.event);
        ASSERT_TRUE(event.ok()) << c.name;
        EXPECT_EQ(event->name, c.name);
        EXPECT_EQ(event->payload.dump(), c.payload) << c.name;
        EXPECT_EQ(event->delivery, c.delivery) << c.name;
    }
    // A path that is not valid UTF-8 cannot go into the payload, so builtin_event returns an error
    // instead of an event.
    auto invalid =
        builtin_event(window_events::DragDrop{{DragDropEvent::Kind::drop, {"/tmp/\xff"}, 0, 0}});
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().message, "path contains invalid UTF-8 characters");
}
