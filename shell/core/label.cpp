#include "shell/core/label.h"

#include <glib.h>

namespace veyra {

bool is_valid_label(std::string_view label) {
    const char* end = label.data() + label.size();
    if (!g_utf8_validate(label.data(), static_cast<gssize>(label.size()), nullptr))
        return false;
    for (const char* p = label.data(); p < end; p = g_utf8_next_char(p)) {
        if (*p == '-' || *p == '/' || *p == ':' || *p == '_')
            continue;
        // Letters and digits of any script count as alphanumeric.
        if (!g_unichar_isalnum(g_utf8_get_char(p)))
            return false;
    }
    return true;
}

} // namespace veyra
