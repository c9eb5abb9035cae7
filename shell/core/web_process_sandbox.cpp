/*
 * Checks whether the web engine's process sandbox can run here, and which extra paths it must be
 * given. sandbox_unavailable_reason checks both helpers, then runs the launcher once with a
 * command that does nothing, and turns any failure into one line. sandbox_paths_to_add lists a
 * compositor socket and the program cache to bind. sandbox_data_path_problem checks the data paths
 * the engine binds. Each answers a one-line reason or nothing.
 */
#include "shell/core/web_process_sandbox.h"

#include "shell/core/glib_ptr.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veyra {
namespace {

std::optional<std::string> missing_helper(const std::filesystem::path& helper) {
    // X_OK is tried first; only when it fails does F_OK tell a file that exists but cannot run
    // apart from one that is absent.
    if (access(helper.c_str(), X_OK) == 0)
        return std::nullopt;
    return helper.string() +
           (access(helper.c_str(), F_OK) == 0 ? " is not executable" : " is missing");
}

// The first line of what a failed launcher said, without its trailing space.
std::string first_line(const char* text) {
    std::string line(text ? text : "");
    // find answers npos when there is no line break, and substr then keeps the whole text.
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// Below a data directory, what the engine binds into its web processes.
constexpr std::string_view sandbox_bound_data_paths[] = {"mediakeys/v1"};

} // namespace

std::optional<std::string> sandbox_unavailable_reason(const SandboxHelpers& helpers) {
    if (auto missing = missing_helper(helpers.launcher))
        return missing;
    if (auto missing = missing_helper(helpers.bus_filter))
        return missing;
    // The engine's launcher makes new user, mount, PID, network, IPC and UTS
    // namespaces for every web process; where any of them is refused (no
    // unprivileged user namespaces, a container without the rights), this
    // trial fails the same way.
    std::string launcher = helpers.launcher.string();
    // The trial unshares every namespace, binds the root read-only onto itself and runs "true", so
    // a zero exit means the namespaces could be made.
    const char* argv[] = {launcher.c_str(), "--unshare-all", "--ro-bind", "/", "/",
                          "true",           nullptr};
    char* said = nullptr;
    int wait_status = 0;
    GErrorSlot error;
    // Standard output goes to /dev/null, and standard error is captured in said to give the reason
    // for a failure.
    bool spawned =
        g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                     nullptr, nullptr, nullptr, &said, &wait_status, error.out());
    GCharPtr said_owner(said);
    if (!spawned)
        return launcher + " cannot run: " + error.message();
    if (g_spawn_check_wait_status(wait_status, nullptr))
        return std::nullopt;
    std::string reason = first_line(said);
    // When the launcher printed nothing, the wait status becomes the reason, for example "exit
    // status 1".
    if (reason.empty())
        reason = WIFEXITED(wait_status) ? "exit status " + std::to_string(WEXITSTATUS(wait_status))
                                        : "ended by a signal";
    return launcher + " cannot make the sandbox's namespaces: " + reason;
}

namespace {

std::optional<SandboxPath> compositor_socket(bool wayland, const EnvironmentLookup& environment) {
    if (!wayland)
        return std::nullopt;
    auto display = environment("WAYLAND_DISPLAY");
    // Only an absolute WAYLAND_DISPLAY is added. A bare name, or no value at all, is resolved by
    // the engine itself under XDG_RUNTIME_DIR.
    if (!display || display->empty() || display->front() != '/')
        return std::nullopt;
    std::error_code error;
    // With an error_code, is_socket does not throw: a missing path or a failed check answers
    // false, and nothing is added.
    if (!std::filesystem::is_socket(*display, error))
        return std::nullopt;
    return SandboxPath{*display, true};
}

} // namespace

std::vector<SandboxPath>
sandbox_paths_to_add(bool wayland, const EnvironmentLookup& environment,
                     const std::optional<std::filesystem::path>& program_cache) {
    std::vector<SandboxPath> paths;
    if (auto socket = compositor_socket(wayland, environment))
        paths.push_back(*socket);
    if (program_cache)
        paths.push_back({*program_cache, false});
    return paths;
}

std::optional<std::string> sandbox_data_path_problem(const std::filesystem::path& data_directory) {
    for (std::string_view relative : sandbox_bound_data_paths) {
        auto path = data_directory / relative;
        struct stat status {};
        // A path that does not exist is accepted. errno is read only after stat has failed,
        // because a successful stat ends the test first.
        if (::stat(path.c_str(), &status) == 0 || errno == ENOENT)
            continue;
        // errno is saved before the message is built, since building the message may allocate and
        // change errno.
        int code = errno;
        return "the web process sandbox cannot reach " + path.string() + ": " + os_error_text(code);
    }
    return std::nullopt;
}

} // namespace veyra
