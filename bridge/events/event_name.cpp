#include "bridge/events/event_name.h"

#include "shell/core/label.h"

namespace veyra {

bool is_valid_event_name(std::string_view name) {
    // Event names are made of the same characters as labels.
    return is_valid_label(name);
}

std::string invalid_event_name_error(std::string_view name) {
    return "only alphanumeric, '-', '/', ':', '_' permitted for event names: " + std::string(name);
}

} // namespace veyra
