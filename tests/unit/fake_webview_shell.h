#pragma once

#include "access/families/webview_operations.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace family_test {

using namespace veyra;

// A web view that writes down every operation with the values it got.
class FakeWebView final : public WebViewOperations {
public:
    // The log is held by reference and must outlive the view; FakeShell passes its own log member.
    explicit FakeWebView(std::vector<std::string>& log, std::string label)
        : m_log(log), m_label(std::move(label)) {}

    PhysicalPosition position() override { return {11, 12}; }
    PhysicalSize size() override { return {300, 200}; }
    void close() override { note("close"); }
    void hide() override { note("hide"); }
    void show() override { note("show"); }
    void focus() override { note("focus"); }
    void set_position(const PositionValue& position) override {
        note("position", position.unit == PixelUnit::physical ? "physical" : "logical", position.x,
             position.y);
    }
    void set_size(const SizeValue& size) override {
        note("size", size.unit == PixelUnit::physical ? "physical" : "logical", size.width,
             size.height);
    }
    void set_auto_resize(bool on) override { note("auto_resize", on); }
    void set_zoom(double level) override { note("zoom", level); }
    void set_background_color(const RgbaColor& color) override {
        note("background", int(color.red), int(color.green), int(color.blue), int(color.alpha));
    }
    // The callback is stored instead of called, so the operation stays unfinished until the test
    // invokes pending_clear. A second clear replaces an uncalled callback.
    void clear_browsing_data(Finished finished) override {
        note("clear");
        pending_clear = std::move(finished);
    }
    void print() override { note("print"); }
    Status reparent(const std::string& window_label) override {
        // "ghost" is the only refused label; any other label is logged and accepted without
        // checking that such a window exists.
        if (window_label == "ghost")
            return Error{std::string(window_not_found)};
        note("reparent", window_label);
        return {};
    }

    Finished pending_clear;

private:
    // The fold expression streams each value after a space. For example, set_position physical (5,
    // 6) on "main" gives "main position physical 5 6", and doubles use default ostream formatting.
    template <typename... Values> void note(const char* operation, const Values&... values) {
        std::ostringstream line;
        line << m_label << " " << operation;
        ((line << " " << values), ...);
        m_log.push_back(line.str());
    }

    std::vector<std::string>& m_log;
    std::string m_label;
};

// Web views "main" (in window "main") and "side" (in window "holder").
class FakeShell final : public WebViewShell {
public:
    FakeShell() {
        webviews["main"] = std::make_shared<FakeWebView>(log, "main");
        webviews["side"] = std::make_shared<FakeWebView>(log, "side");
    }

    Result<std::shared_ptr<WebViewOperations>> find_webview(const std::string& label) override {
        auto found = webviews.find(label);
        if (found == webviews.end())
            return Error{std::string(webview_not_found)};
        // Converts to the base pointer while sharing ownership with the map, so the test can still
        // inspect the concrete view.
        return std::shared_ptr<WebViewOperations>(found->second);
    }
    std::string window_of(const std::string& webview_label) override {
        // Only "side" lives elsewhere; any other label, even an unknown one, is its own window.
        return webview_label == "side" ? "holder" : webview_label;
    }
    std::vector<WebViewListing> all_webviews() override {
        return {{"main", "main"}, {"side", "holder"}};
    }
    // Only logged: the new label is not added to webviews, so find_webview still fails for it.
    Status create_webview(const std::string& window_label,
                          WebViewDefinitionValue options) override {
        log.push_back("create_webview " + options.definition.label + " in " + window_label);
        return {};
    }
    Status create_window(WindowDefinition definition) override {
        log.push_back("create_window " + definition.label);
        return {};
    }

    std::vector<std::string> log;
    std::map<std::string, std::shared_ptr<FakeWebView>> webviews;
};

} // namespace family_test
