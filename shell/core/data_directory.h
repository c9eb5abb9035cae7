#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// Reads one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The lookup of the running process.
EnvironmentLookup process_environment();

// The home directory of the current user's entry in the password database.
std::optional<std::string> password_database_home();

// The user's home directory: HOME when set and non-empty, else the password
// database entry of the current user.
std::optional<std::filesystem::path> home_directory(const EnvironmentLookup& environment);

// The user's data home: XDG_DATA_HOME when it is an absolute path, else the
// home directory joined with ".local/share"; nothing when neither is known.
std::optional<std::filesystem::path> data_home(const EnvironmentLookup& environment);

// The per-application web-data directory: the data home joined with the
// application identifier.
std::optional<std::filesystem::path> web_data_directory(std::string_view identifier,
                                                        const EnvironmentLookup& environment);

// Makes sure a directory exists, creating it with its missing parents. New
// directories get mode 0700: they hold the user's cookies and storage.
// Returns an error text, or nothing on success; a path that is there but is
// no directory (a file, a link to nothing or a link loop) is an error.
std::optional<std::string> ensure_private_directory(const std::filesystem::path& directory);

// The system's text for an error number, followed by the number:
// "Not a directory (os error 20)".
std::string os_error_text(int code);

} // namespace veyra
