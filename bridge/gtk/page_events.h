#pragma once

#include "bridge/events/event_hub.h"

#include <memory>

namespace veyra {

class Application;

// Makes the application's event system: a hub over the application's web
// views, kept among its shared values, and told of every window event so
// that the built-in "veyra://" events reach the pages and a page listener of
// close requests keeps its window open.
std::shared_ptr<EventHub> install_page_events(Application& application);

// The application's event system, for code that emits events (nothing
// before `install_page_events`).
std::shared_ptr<EventHub> page_events(Application& application);

} // namespace veyra
