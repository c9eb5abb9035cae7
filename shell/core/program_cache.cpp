#include "shell/core/program_cache.h"

#include "shell/core/data_directory.h"
#include "shell/core/fatal.h"

#include <cstdlib>
#include <glib.h>

namespace veyra {

std::filesystem::path program_cache_directory(const std::filesystem::path& web_data_directory) {
    return web_data_directory / "cache";
}

std::optional<std::filesystem::path> use_program_cache_directory(std::string_view identifier) {
    auto web_data = web_data_directory(identifier, process_environment());
    if (!web_data)
        return std::nullopt;
    // Absolute, as the variable must be: a relative HOME puts the web-data
    // directory below the working directory.
    std::error_code error;
    auto directory = std::filesystem::absolute(program_cache_directory(*web_data), error);
    if (error)
        return std::nullopt;
    // A directory that cannot be made leaves the web processes without a
    // cache that lasts; the web-data directory's own failure, if that is the
    // cause, is reported when the window is built.
    ensure_private_directory(directory);
    // Without XDG_RUNTIME_DIR, GLib gives the cache directory as the runtime
    // directory, where the engine makes the sockets of its bus filter. They
    // stay where they were (the user's cache directory, which the sandbox
    // shows as an empty folder): below the web-data directory their paths
    // can be too long for a socket address. GLib keeps this first answer.
    g_get_user_runtime_dir();
    setenv("XDG_CACHE_HOME", directory.c_str(), 1);
    if (g_get_user_cache_dir() != directory)
        fatal("the user's cache directory was looked up before the program's own replaced it: " +
              std::string(g_get_user_cache_dir()));
    return directory;
}

} // namespace veyra
