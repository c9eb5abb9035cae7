#include "shell/core/data_directory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace veyra;

namespace {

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
    auto directory = web_data_directory("x", fake_environment({}));
    ASSERT_TRUE(directory); // the test user has a passwd entry
    EXPECT_TRUE(directory->is_absolute());
}

TEST(DataDirectory, CreatesMissingParentsPrivately) {
    auto base =
        std::filesystem::temp_directory_path() / ("quendal-dir-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(base);
    auto target = base / "a" / "b";
    EXPECT_FALSE(ensure_private_directory(target));
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(ensure_private_directory(target)); // already there
    std::filesystem::remove_all(base);
}

TEST(DataDirectory, ReportsWhatCannotBeCreated) {
    auto base =
        std::filesystem::temp_directory_path() / ("quendal-file-test-" + std::to_string(getpid()));
    {
        FILE* file = std::fopen(base.c_str(), "w");
        std::fclose(file);
    }
    auto error = ensure_private_directory(base / "child");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("os error"), std::string::npos);
    std::filesystem::remove(base);
}
