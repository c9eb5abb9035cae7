#pragma once

#include <string_view>
#include <vector>

namespace veyra {

// The command texts of the built-in catalogs that no family handles on this
// platform: the permission set names them, and a call is answered "Command
// <name> not found" (or "plugin <family> not found" when the whole family is
// missing). The catalogs and the family tables are checked against it.
const std::vector<std::string_view>& unhandled_command_texts();

} // namespace veyra
