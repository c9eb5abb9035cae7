#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace veyra {

// The program's own cache directory: "cache" in the web-data directory.
std::filesystem::path program_cache_directory(const std::filesystem::path& web_data_directory);

// Makes the program's own cache directory the cache directory of this process
// and of every process it starts (XDG_CACHE_HOME), as sandboxed desktop
// applications have one of their own, and creates it (mode 0700, with its
// missing parents) where it can. The web engine gives its sandboxed web
// processes read-write access to the cache directory it finds in this
// process, so without this they could read and rewrite the user's whole cache
// (other programs' font caches, compiled shaders, plugin registries), which
// those programs load again outside any sandbox. What the libraries cache for
// the program and its web processes (fonts, shaders, the media framework's
// plugin registry) stays in the program's directory.
//
// Returns the directory; nothing, with the environment left as it was, when
// the web-data directory cannot be determined. Runs before any other thread
// starts (it changes the environment) and before anything asks GLib for the
// user's cache directory: GLib keeps its first answer, and a different one
// is a fatal error, since the engine would then open the user's cache.
std::optional<std::filesystem::path> use_program_cache_directory(std::string_view identifier);

} // namespace veyra
