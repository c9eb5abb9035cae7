#pragma once

#include <string_view>

// The scripts the shell itself runs in pages, embedded from shell/scripts/*.js
// when the program is built. Each view lives for the whole run.
namespace veyra::shell_scripts {

std::string_view message_handler_bridge();
std::string_view mouse_navigation();

} // namespace veyra::shell_scripts
