/*
 * Checks sandbox_unavailable_reason, which returns no reason when both the launcher and the bus
 * filter helper work and otherwise a text naming the failing helper. HelperFolder makes a private
 * temporary folder, writes small shell scripts into it with chosen permissions and deletes it on
 * destruction, so each case points SandboxHelpers at files whose behavior is fixed. The table
 * pairs each helper set with its expected message: a missing file, a file without execute bits, a
 * launcher that prints a refusal, one that exits silently with a nonzero status and one killed by
 * a signal.
 */
#include "shell/core/sandbox_probe.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace veyra;

namespace {

// A folder of stand-in helpers, removed with the test.
class HelperFolder {
public:
    HelperFolder() {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable
        // std::string passed through data().
        std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-probe-XXXXXX");
        m_path = mkdtemp(pattern.data());
    }
    ~HelperFolder() { std::filesystem::remove_all(m_path); }

    const std::filesystem::path& path() const { return m_path; }

    std::filesystem::path write(const std::string& name, const std::string& text,
                                std::filesystem::perms mode) const {
        auto file = m_path / name;
        // The temporary ofstream is flushed and closed at the end of this statement, before the
        // permissions change.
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
    // Only the first line of standard error is expected in the message; the second line shows that
    // the rest is left out.
    auto refusing = folder.write("refusing",
                                 "#!/bin/sh\n"
                                 "echo 'launcher: No permissions to create a new namespace' >&2\n"
                                 "echo 'second line' >&2\nexit 1\n",
                                 executable);
    auto silent = folder.write("silent", "#!/bin/sh\nexit 3\n", executable);
    // kill -9 $$ ends the shell itself, so the probe sees a signal instead of an exit status.
    auto killed = folder.write("killed", "#!/bin/sh\nkill -9 $$\n", executable);
    // plain has no execute bits, which gives the not executable case.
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
        // Streaming the launcher path labels whichever case fails.
        EXPECT_EQ(sandbox_unavailable_reason(helpers), expected) << helpers.launcher;
    }
}
