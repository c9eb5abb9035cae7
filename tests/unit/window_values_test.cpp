#include "access/core/authorization.h"
#include "access/core/window_values.h"

#include <gtest/gtest.h>

namespace {

using namespace veyra;

// The arguments {"value": <json>} of a command named "cmd".
struct Value {
    explicit Value(const char* json)
        : body(nlohmann::json{{"value", nlohmann::json::parse(json)}}), arguments("cmd", body) {}
    RequestBody body;
    CommandArguments arguments;
};

constexpr const char* invalid_value = "invalid args `value` for command `cmd`: ";

TEST(WindowValues, SizesAndPositionsComeLogicalOrPhysical) {
    struct Case {
        const char* json;
        std::pair<int, int> logical_at_scale_2; // {-1, -1}: refused
    };
    const Case cases[] = {
        {R"({"width": 400, "height": 300})", {400, 300}},
        {R"({"Logical": {"width": 400, "height": 300}})", {400, 300}},
        {R"({"Physical": {"width": 400, "height": 301}})", {200, 151}},
        {R"({"Logical": {"width": 1.4, "height": 1.6}})", {1, 2}},
        {R"({"width": -1, "height": 3})", {-1, -1}},
        {R"({"width": 4})", {-1, -1}},
        {R"({"Physical": 5})", {-1, -1}},
        {R"("big")", {-1, -1}},
        {R"([400, 300])", {-1, -1}},
    };
    for (const auto& test : cases) {
        Value value(test.json);
        auto size = read_size(value.arguments, "value");
        if (test.logical_at_scale_2.first < 0) {
            ASSERT_FALSE(size) << test.json;
            EXPECT_TRUE(size.error().message.starts_with(invalid_value)) << size.error().message;
        } else {
            ASSERT_TRUE(size) << test.json;
            EXPECT_EQ(size->logical(2), test.logical_at_scale_2) << test.json;
        }
    }
    Value position(R"({"Physical": {"x": -10, "y": 20}})");
    auto read = read_position(position.arguments, "value");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->logical(2), (std::pair{-5, 10}));
    Value none("null");
    EXPECT_FALSE(read_optional_size(none.arguments, "value")->has_value());
}

TEST(WindowValues, ColoursAreChannelListsOrHexTexts) {
    struct Case {
        const char* json;
        std::optional<std::array<int, 4>> rgba;
    };
    const Case cases[] = {
        {"[1, 2, 3]", std::array{1, 2, 3, 255}},
        {"[1, 2, 3, 4]", std::array{1, 2, 3, 4}},
        {R"("#0a0B0c")", std::array{10, 11, 12, 255}},
        {R"("#0a0b0c80")", std::array{10, 11, 12, 128}},
        {R"("#fff")", std::array{255, 255, 255, 255}},
        {"[1, 2]", std::nullopt},
        {"[1, 2, 256]", std::nullopt},
        {"[1, 2, -1]", std::nullopt},
        {"[1.5, 2, 3]", std::nullopt},
        {R"("#ggg")", std::nullopt},
        {R"("0a0b0c")", std::nullopt},
        {R"("#0a0b0")", std::nullopt},
    };
    for (const auto& test : cases) {
        Value value(test.json);
        auto color = read_optional_color(value.arguments, "value");
        if (!test.rgba) {
            EXPECT_FALSE(color) << test.json;
            continue;
        }
        ASSERT_TRUE(color && color->has_value()) << test.json;
        auto [r, g, b, a] = *test.rgba;
        EXPECT_EQ(((*color)->red), r) << test.json;
        EXPECT_EQ(((*color)->green), g) << test.json;
        EXPECT_EQ(((*color)->blue), b) << test.json;
        EXPECT_EQ(((*color)->alpha), a) << test.json;
    }
    Value none("null");
    EXPECT_FALSE(read_optional_color(none.arguments, "value")->has_value());
}

TEST(WindowValues, NamedValues) {
    EXPECT_EQ(*read_cursor_icon(Value(R"("hand")").arguments, "value"), "pointer");
    EXPECT_EQ(*read_cursor_icon(Value(R"("notAllowed")").arguments, "value"), "not-allowed");
    EXPECT_EQ(*read_cursor_icon(Value(R"("nwseResize")").arguments, "value"), "nwse-resize");
    EXPECT_FALSE(read_cursor_icon(Value(R"("not-allowed")").arguments, "value"));

    EXPECT_EQ(*read_resize_direction(Value(R"("SouthWest")").arguments, "value"),
              ResizeDirection::south_west);
    EXPECT_FALSE(read_resize_direction(Value(R"("southwest")").arguments, "value"));

    EXPECT_EQ(*read_attention(Value("null").arguments, "value"), Attention::none);
    EXPECT_EQ(*read_attention(Value(R"({"type": "Critical"})").arguments, "value"),
              Attention::critical);
    EXPECT_EQ(*read_attention(Value(R"({"type": "Informational"})").arguments, "value"),
              Attention::informational);
    EXPECT_FALSE(read_attention(Value(R"({"type": "critical"})").arguments, "value"));

    EXPECT_EQ(*read_optional_theme(Value(R"("dark")").arguments, "value"), Theme::dark);
    EXPECT_FALSE(read_optional_theme(Value("null").arguments, "value")->has_value());
    EXPECT_FALSE(read_optional_theme(Value(R"("Dark")").arguments, "value"));
}

TEST(WindowValues, ProgressAndSizeConstraints) {
    auto progress =
        read_progress(Value(R"({"status": "paused", "progress": 25})").arguments, "value");
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->visible, true);
    EXPECT_DOUBLE_EQ(*progress->fraction, 0.25);
    auto hidden = read_progress(Value(R"({"status": "none"})").arguments, "value");
    EXPECT_EQ(hidden->visible, false);
    EXPECT_FALSE(hidden->fraction);
    auto unchanged = read_progress(Value(R"({"progress": 100})").arguments, "value");
    EXPECT_FALSE(unchanged->visible);
    for (const char* wrong :
         {R"({"status": "busy"})", R"({"progress": -1})", R"({"progress": "half"})", "7"})
        EXPECT_FALSE(read_progress(Value(wrong).arguments, "value")) << wrong;

    auto constraints =
        read_size_constraints(Value(R"({"maxWidth": 600, "minHeight": null})").arguments, "value");
    ASSERT_TRUE(constraints);
    EXPECT_EQ(constraints->max_width, 600);
    EXPECT_FALSE(constraints->min_height);
    EXPECT_FALSE(read_size_constraints(Value(R"({"maxWidth": "wide"})").arguments, "value"));
}

TEST(WindowValues, WindowOptionsBecomeADefinition) {
    RequestBody body = nlohmann::json::parse(R"({"options": {
        "label": "second", "url": "https://example.com/a", "title": "Second", "width": 400,
        "height": 300, "x": 10, "y": 20, "resizable": false, "alwaysOnTop": true,
        "theme": "dark", "backgroundColor": [1, 2, 3], "incognito": true}})");
    CommandArguments arguments("create", body);
    auto definition = read_window_options(arguments, "options");
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->label, "second");
    EXPECT_EQ(definition->address->kind, StartAddress::Kind::external);
    EXPECT_EQ(definition->address->value, "https://example.com/a");
    EXPECT_EQ(definition->window.title, "Second");
    EXPECT_EQ(definition->window.inner_width, 400);
    EXPECT_EQ(definition->window.position, (std::pair{10.0, 20.0}));
    EXPECT_FALSE(definition->window.resizable);
    EXPECT_TRUE(definition->window.always_on_top);
    EXPECT_EQ(definition->theme, Theme::dark);
    EXPECT_TRUE(definition->webview.private_browsing);
    EXPECT_EQ(definition->webview.background_color->green, 2);

    // A path inside the application, and the defaults of every window.
    RequestBody plain = nlohmann::json::parse(R"({"options": {"label": "p", "url": "page.html"}})");
    auto internal = read_window_options(CommandArguments("create", plain), "options");
    ASSERT_TRUE(internal);
    EXPECT_EQ(internal->address->kind, StartAddress::Kind::internal);
    EXPECT_EQ(internal->window.inner_width, WindowAttributes{}.inner_width);

    for (const char* wrong : {R"({})", R"({"options": 5})", R"({"options": {"url": "x"}})",
                              R"({"options": {"label": "x", "backgroundColor": "red"}})"}) {
        RequestBody refused = nlohmann::json::parse(wrong);
        auto read = read_window_options(CommandArguments("create", refused), "options");
        ASSERT_FALSE(read) << wrong;
        EXPECT_TRUE(
            read.error().message.starts_with("invalid args `options` for command `create`: "))
            << read.error().message;
    }

    RequestBody webview =
        nlohmann::json::parse(R"({"options": {"label": "side", "x": 5, "y": 6, "width": 70}})");
    auto placed = read_webview_options(CommandArguments("create_webview", webview), "options");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->placement.x, 5);
    EXPECT_EQ(placed->placement.width, 70);
    EXPECT_FALSE(placed->placement.height);
}

} // namespace
