#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace veyra {

// The desktop's light or dark preference.
enum class Theme { light, dark };

// A reply slot shared by everyone who is told of a request that can be
// vetoed (a close request, an exit request).
class VetoReply {
public:
    void veto() { m_vetoed->store(true); }
    bool vetoed() const { return m_vetoed->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_vetoed = std::make_shared<std::atomic<bool>>(false);
};

// A file drag over a web view, reported by the shell.
struct DragDropEvent {
    enum class Kind { enter, over, drop, leave };
    Kind kind = Kind::enter;
    std::vector<std::string> paths; // enter and drop only
    double x = 0;                   // position in the web view (not for leave)
    double y = 0;
};

// What ends the document a web view shows: a new document committed in its
// main frame, the end of its page process, or the web view itself going.
enum class PageEnd { new_document, page_process_ended, webview_gone };

namespace window_events {
struct CloseRequested {
    VetoReply reply;
};
struct Destroyed {};
struct Resized {
    int width = 0; // device pixels
    int height = 0;
};
struct Moved {
    int x = 0;
    int y = 0;
};
struct Focused {
    bool focused = false;
};
struct ThemeChanged {
    Theme theme = Theme::light;
};
struct ScaleFactorChanged {
    double scale_factor = 1;
    int width = 0;
    int height = 0;
};
struct DragDrop {
    DragDropEvent drag;
};
} // namespace window_events

using WindowEvent =
    std::variant<window_events::CloseRequested, window_events::Destroyed, window_events::Resized,
                 window_events::Moved, window_events::Focused, window_events::ThemeChanged,
                 window_events::ScaleFactorChanged, window_events::DragDrop>;

namespace lifecycle_events {
struct Started {};
struct Resumed {};
struct EventsCleared {};
struct Window {
    std::string label;
    WindowEvent event;
};
struct Webview {
    std::string label;
    DragDropEvent event;
};
struct ExitRequested {
    std::optional<std::int32_t> code;
    VetoReply reply;
};
struct Shutdown {};
} // namespace lifecycle_events

using LifecycleEvent = std::variant<lifecycle_events::Started, lifecycle_events::Resumed,
                                    lifecycle_events::EventsCleared, lifecycle_events::Window,
                                    lifecycle_events::Webview, lifecycle_events::ExitRequested,
                                    lifecycle_events::Shutdown>;

} // namespace veyra
