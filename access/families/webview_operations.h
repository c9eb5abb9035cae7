#pragma once

#include "access/core/physical_geometry.h"
#include "access/core/window_values.h"
#include "access/families/application_windows.h"
#include "shell/core/result.h"
#include "shell/core/window_definition.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veyra {

// What the "webview" family does to one web view. The window shell
// implements it on the main thread; sizes and positions it answers are in
// physical pixels, those it is given come as the page sent them.
class WebViewOperations {
public:
    // Told once clearing has ended: success, or the text of its failure.
    using Finished = std::function<void(Status)>;

    virtual ~WebViewOperations() = default;

    virtual PhysicalPosition position() = 0;
    virtual PhysicalSize size() = 0;

    virtual void close() = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void set_position(const PositionValue& position) = 0;
    virtual void set_size(const SizeValue& size) = 0;
    // On: the web view fills its window from its position; off: it keeps
    // the size it has now.
    virtual void set_auto_resize(bool on) = 0;
    virtual void set_zoom(double level) = 0;
    virtual void set_background_color(const RgbaColor& color) = 0;
    virtual void clear_browsing_data(Finished finished) = 0;
    // Opens the print dialog after the answer has gone.
    virtual void print() = 0;
    // Moves the web view into the window of the label (nothing when it is
    // there already); `window_not_found` when no window has the label.
    virtual Status reparent(const std::string& window_label) = 0;
};

// A web view as `get_all_webviews` lists it.
struct WebViewListing {
    std::string label;
    std::string window_label;
};

// The answer to a command whose web view does not exist.
inline constexpr std::string_view webview_not_found = "webview not found";

// What the "webview" family needs beyond one web view.
class WebViewShell : public ApplicationWindows {
public:
    // The web view of the label; `webview_not_found` when there is none.
    virtual Result<std::shared_ptr<WebViewOperations>> find_webview(const std::string& label) = 0;
    virtual std::vector<WebViewListing> all_webviews() = 0;
    // Fails with `window_not_found` or with the texts of building a web view.
    virtual Status create_webview(const std::string& window_label,
                                  WebViewDefinitionValue options) = 0;
};

} // namespace veyra
