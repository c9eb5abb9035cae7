/*
 * Checks how the web data directory is resolved from the environment and how
 * ensure_private_directory creates it. The resolution cases use an injected EnvironmentLookup
 * instead of the real environment. The creation cases work on real paths under the system temp
 * directory and remove them afterwards. ensure_private_directory returns no value on success and
 * an error text otherwise, and the tests compare that text word for word.
 */
#include "shell/core/data_directory.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace veyra;

namespace {

// Looks names up in its own copy of the map; a name missing from the map reads as unset, which
// differs from a name set to an empty string.
EnvironmentLookup fake_environment(std::map<std::string, std::string> values) {
    return [values](std::string_view name) -> std::optional<std::string> {
        auto entry = values.find(std::string(name));
        if (entry == values.end())
            return std::nullopt;
        return entry->second;
    };
}

} // namespace

TEST(DataDirectory, ResolvesTheDataHome) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::string expected;
    };
    for (const auto& [environment, expected] : {
             // An absolute XDG_DATA_HOME wins. A relative or empty one is treated like an unset
             // one, so the path falls back to HOME plus .local/share. The identifier is appended
             // in every case.
             Case{{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data/de.quendal.lumo"},
             Case{{{"XDG_DATA_HOME", "relative/data"}, {"HOME", "/home/u"}},
                  "/home/u/.local/share/de.quendal.lumo"},
             Case{{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
                  "/home/u/.local/share/de.quendal.lumo"},
             Case{{{"HOME", "/home/u"}}, "/home/u/.local/share/de.quendal.lumo"},
         }) {
        auto directory = web_data_directory("de.quendal.lumo", fake_environment(environment));
        ASSERT_TRUE(directory);
        EXPECT_EQ(directory->string(), expected);
    }
}

TEST(DataDirectory, FallsBackToThePasswordDatabaseWithoutHome) {
    // With no HOME in the lookup, the path comes from the password database, so only its being
    // absolute can be checked.
    auto directory = web_data_directory("x", fake_environment({}));
    ASSERT_TRUE(directory); // the test user has a passwd entry
    EXPECT_TRUE(directory->is_absolute());
}

TEST(DataDirectory, CreatesMissingParentsPrivately) {
    // The process id keeps this run's directory apart from runs in parallel, and any leftover from
    // an earlier run is removed first.
    auto base =
        std::filesystem::temp_directory_path() / ("quendal-dir-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(base);
    auto target = base / "a" / "b";
    // Both missing levels are created; an empty result means success.
    EXPECT_FALSE(ensure_private_directory(target));
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    // Only the permission bits are compared: owner read, write and search, nothing for group or
    // others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(ensure_private_directory(target)); // already there
    std::filesystem::remove_all(base);
}

// What stands at (or on the way to) the directory's path, and the reason
// given for it; a link to a directory serves as the directory.
TEST(DataDirectory, ReportsAPathThatIsNoDirectory) {
    // mkdtemp replaces the trailing X's in place, so the pattern must be a writable string.
    std::string pattern = std::filesystem::temp_directory_path() / "quendal-dir-test-XXXXXX";
    const std::filesystem::path base = mkdtemp(pattern.data());
    struct Case {
        std::string name;
        std::function<std::filesystem::path(const std::filesystem::path& at)> make;
        std::optional<std::string> reason;
    };
    auto file = [](const std::filesystem::path& at) {
        std::ofstream(at) << "not a directory";
        return at;
    };
    // Each case builds its path under its own name in base, so the cases never meet. The error
    // quotes the path make returned, which for file-on-the-way is the child below the file.
    const std::vector<Case> cases = {
        {"file", file, "Not a directory (os error 20)"},
        {"file-on-the-way", [&](const auto& at) { return file(at) / "child"; },
         "Not a directory (os error 20)"},
        {"link-to-nothing",
         [&](const auto& at) {
             std::filesystem::create_symlink(base / "nowhere", at);
             return at;
         },
         "No such file or directory (os error 2)"},
        {"link-loop",
         [](const auto& at) {
             // A link that points at itself, so resolving it never ends.
             std::filesystem::create_symlink(at, at);
             return at;
         },
         "Too many levels of symbolic links (os error 40)"},
        {"link-to-directory",
         [&](const auto& at) {
             std::filesystem::create_directory(base / "real");
             std::filesystem::create_directory_symlink(base / "real", at);
             return at;
         },
         std::nullopt},
    };
    for (const auto& [name, make, reason] : cases) {
        SCOPED_TRACE(name);
        auto target = make(base / name);
        auto error = ensure_private_directory(target);
        if (reason)
            EXPECT_EQ(error, "failed to create directory " + target.string() + ": " + *reason);
        else
            EXPECT_EQ(error, std::nullopt);
    }
    std::filesystem::remove_all(base);
}
