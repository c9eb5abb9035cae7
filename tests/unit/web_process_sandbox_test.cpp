#include "shell/core/web_process_sandbox.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace veyra;

namespace {

// A folder of stand-in helpers, removed with the test.
class HelperFolder {
public:
    HelperFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-probe-XXXXXX");
        m_path = mkdtemp(pattern.data());
    }
    ~HelperFolder() { std::filesystem::remove_all(m_path); }

    const std::filesystem::path& path() const { return m_path; }

    std::filesystem::path write(const std::string& name, const std::string& text,
                                std::filesystem::perms mode) const {
        auto file = m_path / name;
        std::ofstream(file) << text;
        std::filesystem::permissions(file, mode);
        return file;
    }

private:
    std::filesystem::path m_path;
};

constexpr auto executable = std::filesystem::perms::owner_all;
constexpr auto plain = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

} // namespace

TEST(SandboxProbe, SaysWhyTheSandboxCannotStart) {
    HelperFolder folder;
    // The launcher succeeds only when asked exactly for the trial it stands for.
    auto launcher = folder.write("launcher",
                                 "#!/bin/sh\n"
                                 "[ \"$*\" = '--unshare-all --ro-bind / / true' ] || exit 9\n",
                                 executable);
    auto refusing = folder.write("refusing",
                                 "#!/bin/sh\n"
                                 "echo 'launcher: No permissions to create a new namespace' >&2\n"
                                 "echo 'second line' >&2\nexit 1\n",
                                 executable);
    auto silent = folder.write("silent", "#!/bin/sh\nexit 3\n", executable);
    auto killed = folder.write("killed", "#!/bin/sh\nkill -9 $$\n", executable);
    auto unexecutable = folder.write("unexecutable", "#!/bin/sh\n", plain);
    auto bus_filter = folder.write("bus-filter", "#!/bin/sh\n", executable);
    auto nowhere = folder.path() / "nowhere";

    struct Case {
        SandboxHelpers helpers;
        std::optional<std::string> expected;
    };
    for (const auto& [helpers, expected] : {
             Case{{launcher, bus_filter}, std::nullopt},
             Case{{nowhere, bus_filter}, nowhere.string() + " is missing"},
             Case{{unexecutable, bus_filter}, unexecutable.string() + " is not executable"},
             Case{{launcher, nowhere}, nowhere.string() + " is missing"},
             Case{{refusing, bus_filter},
                  refusing.string() + " cannot make the sandbox's namespaces: launcher: No "
                                      "permissions to create a new namespace"},
             Case{{silent, bus_filter},
                  silent.string() + " cannot make the sandbox's namespaces: exit status 3"},
             Case{{killed, bus_filter},
                  killed.string() + " cannot make the sandbox's namespaces: ended by a signal"},
         }) {
        EXPECT_EQ(sandbox_unavailable_reason(helpers), expected) << helpers.launcher;
    }
}

TEST(SandboxPaths, AddsAWaylandSocketNamedByAnAbsolutePathAndTheProgramCache) {
    HelperFolder folder;
    auto socket_path = folder.path() / "wayland-test";
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto regular_file = folder.write("not-a-socket", "", plain);

    std::filesystem::path cache = "/data/de.quendal.lumo/cache";

    struct Case {
        bool wayland;
        std::map<std::string, std::string> environment;
        std::vector<SandboxPath> expected;
        std::optional<std::filesystem::path> program_cache = std::nullopt;
    };
    for (const auto& [wayland, environment, expected, program_cache] : {
             Case{true, {{"WAYLAND_DISPLAY", socket_path}}, {{socket_path, true}}},
             // The program's cache is the one writable path, under either display.
             Case{true,
                  {{"WAYLAND_DISPLAY", socket_path}},
                  {{socket_path, true}, {cache, false}},
                  cache},
             Case{false, {{"WAYLAND_DISPLAY", socket_path}}, {{cache, false}}, cache},
             // The engine binds a relative name under XDG_RUNTIME_DIR itself.
             Case{true, {{"WAYLAND_DISPLAY", "wayland-0"}}, {}},
             Case{true, {}, {}},
             Case{true, {{"WAYLAND_DISPLAY", ""}}, {}},
             Case{true, {{"WAYLAND_DISPLAY", folder.path() / "gone"}}, {}},
             Case{true, {{"WAYLAND_DISPLAY", regular_file}}, {}},
             // Under X11 the compositor's socket is of no use to the pages.
             Case{false, {{"WAYLAND_DISPLAY", socket_path}}, {}},
         }) {
        auto lookup = [values = environment](std::string_view name) -> std::optional<std::string> {
            auto entry = values.find(std::string(name));
            if (entry == values.end())
                return std::nullopt;
            return entry->second;
        };
        EXPECT_EQ(sandbox_paths_to_add(wayland, lookup, program_cache), expected)
            << wayland << " " << testing::PrintToString(environment);
    }
    close(listener);
}

// The engine binds its media-key storage below the data directory into every
// web process: a missing path is passed over, one that cannot be reached is
// reported with the reason.
TEST(SandboxPaths, ReportsADataPathTheSandboxCannotReach) {
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path& data)> make;
        std::optional<std::string> reason;
    };
    const std::vector<Case> cases = {
        {"missing", [](const auto&) {}, std::nullopt},
        {"in-place",
         [](const auto& data) { std::filesystem::create_directories(data / "mediakeys/v1"); },
         std::nullopt},
        {"file-in-place",
         [](const auto& data) {
             std::filesystem::create_directory(data / "mediakeys");
             std::ofstream(data / "mediakeys/v1") << "x";
         },
         std::nullopt},
        {"link-to-nothing",
         [](const auto& data) {
             std::filesystem::create_symlink(data / "nowhere", data / "mediakeys");
         },
         std::nullopt},
        {"file-on-the-way", [](const auto& data) { std::ofstream(data / "mediakeys") << "x"; },
         "Not a directory (os error 20)"},
        {"link-loop-on-the-way",
         [](const auto& data) {
             std::filesystem::create_symlink(data / "mediakeys", data / "mediakeys");
         },
         "Too many levels of symbolic links (os error 40)"},
    };
    for (const auto& [name, make, reason] : cases) {
        SCOPED_TRACE(name);
        HelperFolder data;
        make(data.path());
        auto problem = sandbox_data_path_problem(data.path());
        if (reason)
            EXPECT_EQ(problem, "the web process sandbox cannot reach " +
                                   (data.path() / "mediakeys/v1").string() + ": " + *reason);
        else
            EXPECT_EQ(problem, std::nullopt);
    }
}
