#pragma once

#include <filesystem>
#include <optional>
#include <string>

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

} // namespace veyra
