/*
 * Checks how answers become scripts run in the page: callback_script_for_json inlines short JSON
 * and wraps long JSON in JSON.parse with escaping, and script_answer picks a script or a channel
 * body. PageChannel sends through a recording ChannelHost whose queue hands out consecutive
 * identifiers, and ChannelDataQueue is tested for one-time takes, per-document identifiers and
 * drops.
 */
#include "bridge/transport/callback_script.h"
#include "bridge/transport/page_channel.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

// The framing is {"a":" (6 bytes) plus "} (2), so size is the whole length and must be at least 8;
// size 10240 gives 10232 x's.
std::string json_object_of_size(std::size_t size) {
    // {"a":"xxxx"} has 8 bytes of framing.
    return "{\"a\":\"" + std::string(size - 8, 'x') + "\"}";
}

class RecordingHost : public ChannelHost {
public:
    void evaluate(std::string script) override { scripts.push_back(std::move(script)); }
    // Identifiers are indexes into queued, so the first body is 0 and the next 1, the values the
    // fetch scripts put in their Veyra-Channel-Id header.
    std::optional<std::uint32_t> queue(AnswerBody body) override {
        queued.push_back(std::move(body));
        return static_cast<std::uint32_t>(queued.size() - 1);
    }
    std::vector<std::string> scripts;
    std::vector<AnswerBody> queued;
};

} // namespace

TEST(CallbackScript, LongObjectsGoThroughJsonParse) {
    // 10240 bytes is the longest object still inlined; one byte more switches to JSON.parse.
    auto at_limit = json_object_of_size(10240);
    auto over = json_object_of_size(10241);
    EXPECT_EQ(callback_script_for_json(5, 6, at_limit),
              "window.__VEYRA_INTERNALS__.runCallback(5, " + at_limit + ")");
    EXPECT_EQ(callback_script_for_json(5, 6, over),
              "window.__VEYRA_INTERNALS__.runCallback(5, JSON.parse('" + over + "'))");
    // Long strings are not wrapped; quotes and backslashes are escaped when wrapped.
    std::string long_string = "\"" + std::string(20000, 'y') + "\"";
    EXPECT_EQ(json_answer_expression(long_string), long_string);
    // The padding pushes the array past the limit so it is wrapped; the single quote becomes \'
    // and each backslash doubles, so the two in a\\b show as four, and the first 30 characters end
    // just after that element.
    std::string tricky = "[\"it's\",\"a\\\\b\"," + std::string(10240, ' ') + "1]";
    EXPECT_EQ(json_answer_expression(tricky).substr(0, 30),
              "JSON.parse('[\"it\\'s\",\"a\\\\\\\\b\",");
}

// Answers carry values from pages and commands: short ones stand in the
// script as their JSON text, long ones inside JSON.parse('…') with every
// backslash and single quote escaped, so no value ends the script early.
TEST(CallbackScript, HostileValuesStayInsideTheirLiteral) {
    struct Case {
        std::string json;    // a JSON string literal
        std::string escaped; // the same, escaped for single quotes
    };
    const std::vector<Case> cases = {
        {R"("it's \"quoted\"")", R"("it\'s \\"quoted\\"")"},
        {R"("</script><script>alert(1)</script>")", R"("</script><script>alert(1)</script>")"},
        {"\"line\u2028para\u2029\"", "\"line\u2028para\u2029\""},
        {R"("back\\slash\\")", R"("back\\\\slash\\\\")"},
        {R"("')); alert(1); (('")", R"("\')); alert(1); ((\'")"},
        {R"("__RAW_value__ __RAW_escaped_json__")", R"("__RAW_value__ __RAW_escaped_json__")"},
    };
    // The padding makes each array longer than 10240 bytes, so every case is checked both inlined
    // and inside JSON.parse. Only quotes and backslashes change in the wrapped form; </script>,
    // the U+2028 and U+2029 separators and the __RAW_ words pass through unchanged.
    const std::string padding(10240, ' ');
    for (const auto& [literal, escaped] : cases) {
        EXPECT_EQ(callback_script_for_json(5, 6, literal),
                  "window.__VEYRA_INTERNALS__.runCallback(5, " + literal + ")");
        EXPECT_EQ(callback_script_for_json(5, 6, "[" + literal + padding + "]"),
                  "window.__VEYRA_INTERNALS__.runCallback(5, JSON.parse('[" + escaped + padding +
                      "]'))");
    }
}

TEST(CallbackScript, InvalidJsonBecomesAJsonError) {
    auto script = callback_script_for_json(5, 6, "{oops");
    // Unparseable JSON goes to the error callback 6 as a JSON string; rfind at position 0 checks
    // only the prefix, since the parser's message follows it.
    EXPECT_EQ(script.rfind("window.__VEYRA_INTERNALS__.runCallback(6, \"JSON error: ", 0), 0u)
        << script;
}

// With the last argument true, an object and raw bytes go to a channel body while a number is
// still inlined; with it false, bytes become a plain number array. A failure calls error callback
// 2 with its message as a JSON string.
TEST(CallbackScript, ScriptResponderChoosesScriptOrChannel) {
    auto object = script_answer(Outcome::ok(JsonText{"{\"a\":1}"}), 1, 2, true);
    EXPECT_FALSE(object.script);
    ASSERT_TRUE(object.channel_body);
    auto number = script_answer(Outcome::ok(JsonText{"42"}), 1, 2, true);
    EXPECT_EQ(number.script, "window.__VEYRA_INTERNALS__.runCallback(1, 42)");
    auto raw_blocked = script_answer(Outcome::ok(Bytes{1, 255}), 1, 2, false);
    EXPECT_EQ(raw_blocked.script, "window.__VEYRA_INTERNALS__.runCallback(1, [1,255])");
    EXPECT_TRUE(script_answer(Outcome::ok(Bytes{1}), 1, 2, true).channel_body);
    auto failure = script_answer(Outcome::failure("no"), 1, 2, true);
    EXPECT_EQ(failure.script, "window.__VEYRA_INTERNALS__.runCallback(2, \"no\")");
}

TEST(Channels, ParseReferences) {
    // A leading plus is accepted; an empty number, a minus, a bare plus or 4294967296, one past
    // the 32-bit range, is an invalid ID, while a wrong or lower-case prefix makes the whole
    // string invalid.
    EXPECT_EQ(*parse_channel_reference("__CHANNEL__:12"), 12u);
    EXPECT_EQ(*parse_channel_reference("__CHANNEL__:+12"), 12u);
    for (const char* text :
         {"__CHANNEL__:", "__CHANNEL__:-5", "__CHANNEL__:+", "__CHANNEL__:4294967296"})
        EXPECT_EQ(parse_channel_reference(text).error().message, "invalid channel ID") << text;
    for (const char* text : {"CHANNEL__:1", "", "__channel__:1"})
        EXPECT_EQ(parse_channel_reference(text).error().message, "invalid channel string") << text;
}

TEST(Channels, AnswerChannelThresholds) {
    auto host = std::make_shared<RecordingHost>();
    {
        PageChannel channel(host, 7, PageChannel::Kind::answer);
        // An answer channel inlines JSON under 8192 bytes and bytes under 1024; at those sizes it
        // queues the data, and its script fetches it by queue identifier, 0 and then 1.
        channel.send(JsonText{json_object_of_size(8191)});
        channel.send(JsonText{json_object_of_size(8192)});
        channel.send(Bytes(1023, 1));
        channel.send(Bytes(1024, 1));
    }
    ASSERT_EQ(host->scripts.size(), 4u); // no end notice on an answer channel
    EXPECT_EQ(host->scripts[0],
              "window.__VEYRA_INTERNALS__.runCallback(7, " + json_object_of_size(8191) + ")");
    EXPECT_EQ(
        host->scripts[1],
        "window.__VEYRA_INTERNALS__.invoke('plugin:__VEYRA_CHANNEL__|fetch', null, { headers: "
        "{ 'Veyra-Channel-Id': '0' } }).then((response) => "
        "window.__VEYRA_INTERNALS__.runCallback(7, response)).catch(console.error)");
    // Inlined bytes arrive as a Uint8Array literal; only its start is compared.
    EXPECT_EQ(
        host->scripts[2].rfind("window.__VEYRA_INTERNALS__.runCallback(7, new Uint8Array([1,1,", 0),
        0u);
    EXPECT_NE(host->scripts[3].find("'Veyra-Channel-Id': '1'"), std::string::npos);
    EXPECT_EQ(host->queued.size(), 2u);
}

TEST(Channels, PageChannelIndexesAndEndNotice) {
    auto host = std::make_shared<RecordingHost>();
    {
        // One running index covers every send, whatever its form, and the end notice takes the
        // next index once the last holder releases the channel.
        auto channel = std::make_shared<PageChannel>(host, 3, PageChannel::Kind::page);
        auto second_holder = channel;
        channel->send(JsonText{"1"});
        channel->send(Bytes{5});
        second_holder->send(JsonText{json_object_of_size(8192)});
        channel.reset();
        EXPECT_EQ(host->scripts.size(), 3u); // still held
    }
    ASSERT_EQ(host->scripts.size(), 4u);
    EXPECT_EQ(host->scripts[0],
              "window.__VEYRA_INTERNALS__.runCallback(3, { message: 1, index: 0 })");
    // Bytes on a page channel are handed over as an ArrayBuffer, hence the .buffer.
    EXPECT_EQ(host->scripts[1], "window.__VEYRA_INTERNALS__.runCallback(3, { message: new "
                                "Uint8Array([5]).buffer, index: 1 })");
    EXPECT_NE(host->scripts[2].find("runCallback(3, { message: response, index: 2 })"),
              std::string::npos);
    EXPECT_EQ(host->scripts[3],
              "window.__VEYRA_INTERNALS__.runCallback(3, { end: true, index: 3 })");
}

TEST(Channels, QueueReusesNoLiveIdentifier) {
    ChannelDataQueue queue;
    auto shown = [] { return true; };
    EXPECT_EQ(queue.push(1, JsonText{"1"}, shown), 0u);
    EXPECT_EQ(queue.push(1, JsonText{"2"}, shown), 1u);
    auto taken = queue.take(1, 0);
    ASSERT_TRUE(taken);
    EXPECT_EQ(std::get<JsonText>(*taken).text, "1");
    EXPECT_FALSE(queue.take(1, 0)); // once only
    // Identifiers keep counting after a take: with 0 taken and 1 still live, the next push gets 2.
    EXPECT_EQ(queue.push(1, JsonText{"4"}, shown), 2u);
}

// Queued data is its document's alone: another document (a later page of the
// same web view, or any other) that asks for its identifiers finds nothing,
// and the document's end drops what it left unfetched.
TEST(Channels, QueuedDataBelongsToItsDocument) {
    ChannelDataQueue queue;
    auto shown = [] { return true; };
    EXPECT_EQ(queue.push(1, JsonText{"first"}, shown), 0u);
    EXPECT_EQ(queue.push(1, Bytes(5000, 7), shown), 1u);
    // Each document numbers from 0 on its own, so document 2 also starts at 0, and taking 1 from
    // document 2 or anything from unknown document 3 finds nothing.
    EXPECT_EQ(queue.push(2, JsonText{"other"}, shown), 0u);
    EXPECT_FALSE(queue.take(2, 1));
    EXPECT_FALSE(queue.take(3, 0));
    // A document that has ended queues nothing.
    EXPECT_FALSE(queue.push(3, JsonText{"late"}, [] { return false; }));
    EXPECT_FALSE(queue.take(3, 0));

    // drop returns the bytes freed, 5 for the text "first" plus 5000 for the byte array; a second
    // drop returns 0 and document 2's data stays.
    EXPECT_EQ(queue.drop(1), 5u + 5000u);
    EXPECT_FALSE(queue.take(1, 0));
    EXPECT_FALSE(queue.take(1, 1));
    EXPECT_EQ(queue.drop(1), 0u);
    auto other = queue.take(2, 0);
    ASSERT_TRUE(other);
    EXPECT_EQ(std::get<JsonText>(*other).text, "other");
}
