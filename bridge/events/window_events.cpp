/*
 * Turns a window event variant into the event name and JSON payload that pages receive. Drag
 * events are marked for drag delivery and checked first, because nlohmann's dump throws on invalid
 * UTF-8. Every other event keeps the default window delivery.
 */
#include "bridge/events/window_events.h"

#include <glib.h>
#include <type_traits>

namespace veyra {
namespace {

using Delivery = BuiltinEvent::Delivery;

nlohmann::json position(const DragDropEvent& drag) {
    return {{"x", drag.x}, {"y", drag.y}};
}

Result<BuiltinEvent> drag_event(const DragDropEvent& drag) {
    // The first path that is not valid UTF-8 fails the whole event, so no partial path list is
    // sent.
    for (const auto& path : drag.paths)
        if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr))
            return Error{"path contains invalid UTF-8 characters"};
    switch (drag.kind) {
    case DragDropEvent::Kind::enter:
        return BuiltinEvent{"veyra://drag-enter",
                            {{"paths", drag.paths}, {"position", position(drag)}},
                            Delivery::drag};
    case DragDropEvent::Kind::over:
        // Only enter and drop carry the dragged paths; over carries just the position.
        return BuiltinEvent{"veyra://drag-over", {{"position", position(drag)}}, Delivery::drag};
    case DragDropEvent::Kind::drop:
        return BuiltinEvent{"veyra://drag-drop",
                            {{"paths", drag.paths}, {"position", position(drag)}},
                            Delivery::drag};
    case DragDropEvent::Kind::leave:
        // Leave breaks out of the switch to the final return and is sent with a null payload.
        break;
    }
    return BuiltinEvent{"veyra://drag-leave", nullptr, Delivery::drag};
}

} // namespace

Result<BuiltinEvent> builtin_event(const WindowEvent& event) {
    // `if constexpr` picks a branch per alternative; the last branch takes every remaining type,
    // which must have a `drag` member to compile.
    return std::visit(
        [](const auto& details) -> Result<BuiltinEvent> {
            using T = std::decay_t<decltype(details)>;
            if constexpr (std::is_same_v<T, window_events::CloseRequested>) {
                return BuiltinEvent{"veyra://close-requested", nullptr};
            } else if constexpr (std::is_same_v<T, window_events::Destroyed>) {
                return BuiltinEvent{"veyra://destroyed", nullptr};
            } else if constexpr (std::is_same_v<T, window_events::Resized>) {
                // Width and height are written as unsigned JSON numbers.
                return BuiltinEvent{"veyra://resize",
                                    {{"width", static_cast<unsigned>(details.width)},
                                     {"height", static_cast<unsigned>(details.height)}}};
            } else if constexpr (std::is_same_v<T, window_events::Moved>) {
                return BuiltinEvent{"veyra://move", {{"x", details.x}, {"y", details.y}}};
            } else if constexpr (std::is_same_v<T, window_events::Focused>) {
                // One alternative gives two event names, chosen by the focus flag.
                return BuiltinEvent{details.focused ? "veyra://focus" : "veyra://blur", nullptr};
            } else if constexpr (std::is_same_v<T, window_events::ThemeChanged>) {
                // The payload is a bare JSON string; every theme other than dark is written as
                // "light".
                return BuiltinEvent{"veyra://theme-changed",
                                    details.theme == Theme::dark ? "dark" : "light"};
            } else if constexpr (std::is_same_v<T, window_events::ScaleFactorChanged>) {
                // The new scale factor is sent together with the size, nested as `{width, height}`
                // under "size".
                return BuiltinEvent{"veyra://scale-change",
                                    {{"scaleFactor", details.scale_factor},
                                     {"size",
                                      {{"width", static_cast<unsigned>(details.width)},
                                       {"height", static_cast<unsigned>(details.height)}}}}};
            } else {
                return drag_event(details.drag);
            }
        },
        event);
}

} // namespace veyra
