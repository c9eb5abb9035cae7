#pragma once

#include "shell/core/data_directory.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

// The helpers the web engine starts its sandboxed web processes with. The
// engine runs them from these fixed paths, whatever PATH says.
struct SandboxHelpers {
    std::filesystem::path launcher = "/usr/bin/bwrap";
    std::filesystem::path bus_filter = "/usr/bin/xdg-dbus-proxy";
};

// Why the web process sandbox cannot start on this machine (one line), or
// nothing when it can: both helpers must be there and executable, and the
// launcher must be able to make every kind of namespace it isolates web
// processes in (it is tried once, with a command that does nothing).
std::optional<std::string> sandbox_unavailable_reason(const SandboxHelpers& helpers = {});

// A path the sandbox shows its web processes at the same place.
struct SandboxPath {
    std::filesystem::path path;
    bool read_only = true;

    bool operator==(const SandboxPath&) const = default;
};

// The paths the web processes need that the engine does not grant by itself.
// Under Wayland the engine binds the compositor's socket by WAYLAND_DISPLAY
// taken as a name under XDG_RUNTIME_DIR (wayland-0 when unset); a socket
// named by an absolute path is missing from the sandbox, and the web process
// cannot reach the compositor. That socket is given read-only (connecting to
// a socket needs no writable mount), and only when it is there: the engine
// passes over a path that does not exist when the web process starts.
// The program's own cache directory (program_cache.h), when there is one, is
// given read-write: the web processes keep their font caches, compiled
// shaders and media plugin registry there. The engine grants it today only
// by a side effect (it binds the parent of the media framework's registry
// folder, which is the cache directory itself).
std::vector<SandboxPath>
sandbox_paths_to_add(bool wayland, const EnvironmentLookup& environment,
                     const std::optional<std::filesystem::path>& program_cache);

// A path below a web context's data directory that the engine binds into
// every sandboxed web process (its media-key storage) but that cannot be
// reached, as one line naming the path and the reason; nothing when all can.
// The bind passes over a path that does not exist (the engine makes it when
// it can), but any other failure to reach it (a file or a link loop on the
// way, a directory the user may not search) stops the web process before it
// starts, and the engine then ends the whole program.
std::optional<std::string> sandbox_data_path_problem(const std::filesystem::path& data_directory);

} // namespace veyra
