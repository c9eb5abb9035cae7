/*
 * Finds where the application keeps its web data on a Unix-like system, and makes that directory
 * private. The lookups take an EnvironmentLookup; process_environment builds one that reads the
 * real process environment. The data home is XDG_DATA_HOME when it is absolute, and otherwise the
 * home directory plus .local/share. The home comes from HOME, then from the password database.
 * web_data_directory appends the identifier, and ensure_private_directory creates each missing
 * component with mode 0700, then confirms a directory is really there.
 */
#include "shell/core/data_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veyra {

EnvironmentLookup process_environment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value)
            return std::nullopt;
        return std::string(value);
    };
}

std::optional<std::string> password_database_home() {
    long size_hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the limit is indeterminate, so 16384 bytes are used then.
    std::vector<char> buffer(size_hint > 0 ? static_cast<std::size_t>(size_hint) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A zero return with a null result means no entry for this user; an empty pw_dir is treated as
    // no home.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] != '\0')
        return std::string(result->pw_dir);
    return std::nullopt;
}

std::optional<std::filesystem::path> home_directory(const EnvironmentLookup& environment) {
    // An empty HOME counts as unset and falls through to the password database.
    if (auto home = environment("HOME"); home && !home->empty())
        return std::filesystem::path(*home);
    if (auto home = password_database_home())
        return std::filesystem::path(*home);
    return std::nullopt;
}

std::optional<std::filesystem::path> data_home(const EnvironmentLookup& environment) {
    if (auto xdg = environment("XDG_DATA_HOME")) {
        std::filesystem::path path(*xdg);
        // A relative XDG_DATA_HOME is ignored and the home-based default is used instead.
        if (path.is_absolute())
            return path;
    }
    if (auto home = home_directory(environment))
        return *home / ".local/share";
    return std::nullopt;
}

std::optional<std::filesystem::path> web_data_directory(std::string_view identifier,
                                                        const EnvironmentLookup& environment) {
    auto base = data_home(environment);
    if (!base)
        return std::nullopt;
    // A base of /home/u/.local/share and identifier "app.id" give /home/u/.local/share/app.id.
    return *base / std::string(identifier);
}

std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::optional<std::string> ensure_private_directory(const std::filesystem::path& directory) {
    auto failure = [&directory](int code) {
        return "failed to create directory " + directory.string() + ": " + os_error_text(code);
    };
    struct stat status {};
    // An existing directory is accepted as it is; its mode is not changed.
    if (::stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return std::nullopt;
    std::filesystem::path partial;
    // For an absolute path the first component is "/", whose mkdir fails with EEXIST and so is
    // skipped; 0700 applies only to the components created here.
    for (const auto& component : directory) {
        partial /= component;
        if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST)
            continue;
        return failure(errno);
    }
    // Something already there makes creation report success without a
    // directory: a file, or a link that leads nowhere or round in a circle.
    if (::stat(directory.c_str(), &status) != 0)
        return failure(errno);
    if (!S_ISDIR(status.st_mode))
        return failure(ENOTDIR);
    return std::nullopt;
}

} // namespace veyra
