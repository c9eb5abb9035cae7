#pragma once

#include "shell/core/result.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// What the base directories are computed from: the process environment as it
// was when the program started, the home directory of the user's entry in the
// password database and the location of the running executable.
struct PathEnvironment {
    std::map<std::string, std::string, std::less<>> variables;
    std::optional<std::string> password_home;
    std::string executable; // absolute; empty when unknown
};

// The environment of this process, taken once at start.
PathEnvironment capture_path_environment();

// Names that the directories are made from.
struct DirectoryNames {
    std::string identifier;   // the application identifier
    std::string package_name; // names the resource directory of an installed program
};

// The directories of the `directory` argument, numbered 1 to 23.
inline constexpr int first_base_directory = 1;
inline constexpr int last_base_directory = 23;

// The base directory with that number; "unknown path" when it cannot be
// determined. The number must be in 1..23.
Result<std::string> resolve_base_directory(int directory, const PathEnvironment& environment,
                                           const DirectoryNames& names);

// The directory of the key ("MUSIC", "DESKTOP", ...) in the xdg-user-dirs
// file text: "$HOME" at its start stands for `home`; a value that is neither
// absolute nor under "$HOME" counts as absent, and the last line of a key
// counts. Read by hand on purpose: GLib's g_get_user_special_dir caches the
// file for the process and follows other rules, and these are the family's.
std::optional<std::string> find_user_directory(std::string_view file_text, std::string_view key,
                                               std::string_view home);

} // namespace veyra
