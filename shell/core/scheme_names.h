#pragma once

#include <string_view>

namespace veyra {

// The names the program shares with the web engine and its pages. Each is a
// literal, so `.data()` is a NUL-terminated C string for the toolkit's calls.

// The scheme that serves the built-in frontend files, and its one origin.
inline constexpr std::string_view local_scheme = "veyra";
inline constexpr std::string_view local_origin = "veyra://localhost";

// The scheme that carries requests from pages to the program.
inline constexpr std::string_view transport_scheme_name = "ipc";

// The script message handler that pages post their calls to.
inline constexpr std::string_view message_handler_name = "ipc";

} // namespace veyra
