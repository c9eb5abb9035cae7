/*
 * Turns a base-directory number into a path. resolve_base_directory finds the number's row in a
 * table, and source_directory picks where the base comes from: an XDG variable with a default
 * under home, the home directory, the xdg-user-dirs file, TMPDIR, or the executable's location.
 * The application identifier and a tail are then joined onto that base. Every value is read from a
 * PathEnvironment that capture_path_environment fills once, never from the live environment.
 * find_user_directory reads the user-dirs text line by line, and assigned_value undoes its
 * quoting.
 */
#include "access/families/base_directories.h"

#include "access/families/path_operations.h"
#include "shell/core/data_directory.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <vector>

// The POSIX array of "NAME=value" texts, ended by a null pointer, that capture_path_environment
// walks.
extern char** environ;

namespace veyra {
namespace {

// The one error text for a number out of range and for a base that cannot be found.
constexpr std::string_view unknown_path = "unknown path";

// Where a base directory comes from.
enum class Source {
    data,     // D
    config,   // C
    cache,    // K
    home,     // H
    user,     // a directory of the xdg-user-dirs file
    bin,      // XDG_BIN_HOME, else H/.local/bin
    runtime,  // XDG_RUNTIME_DIR, else none
    temp,     // the system temporary directory
    resource, // beside the executable
};

// Rows are found by position, not by `value`, so the table must list them in order from 1 to 23.
struct DirectoryRow {
    int value;
    Source source;
    // The key in the xdg-user-dirs file for `user`.
    std::string_view user_key = {};
    // Joined with the application identifier, then with `tail`.
    bool under_identifier = false;
    // Appended last. For row 17, with XDG_DATA_HOME unset, HOME=/home/u and identifier "app",
    // join_paths gets {/home/u/.local/share, app, logs}.
    std::string_view tail = {};
};

// The base directories, by their number.
constexpr DirectoryRow directory_table[] = {
    {1, Source::user, "MUSIC"},
    {2, Source::cache},
    {3, Source::config},
    {4, Source::data},
    {5, Source::data},
    {6, Source::user, "DOCUMENTS"},
    {7, Source::user, "DOWNLOAD"},
    {8, Source::user, "PICTURES"},
    {9, Source::user, "PUBLICSHARE"},
    {10, Source::user, "VIDEOS"},
    {11, Source::resource},
    {12, Source::temp},
    {13, Source::config, {}, true},
    {14, Source::data, {}, true},
    {15, Source::data, {}, true},
    {16, Source::cache, {}, true},
    {17, Source::data, {}, true, "logs"},
    {18, Source::user, "DESKTOP"},
    {19, Source::bin},
    {20, Source::data, {}, false, "fonts"},
    {21, Source::home},
    {22, Source::runtime},
    {23, Source::user, "TEMPLATES"},
};
// This checks only the count, which keeps the index in resolve_base_directory inside the table. It
// does not check the order.
static_assert(std::size(directory_table) == last_base_directory);

// The lookup goes through the map's transparent comparator, so the name is not copied into a
// std::string. An empty value is still returned as a value.
std::optional<std::string> variable(const PathEnvironment& environment, std::string_view name) {
    auto found = environment.variables.find(name);
    if (found == environment.variables.end())
        return std::nullopt;
    return found->second;
}

// A variable that names a base directory counts only when it is absolute.
std::optional<std::string> absolute_variable(const PathEnvironment& environment,
                                             std::string_view name) {
    // An empty or relative value counts as unset, so the caller falls back to its default under
    // home.
    auto value = variable(environment, name);
    if (!value || value->empty() || value->front() != '/')
        return std::nullopt;
    return value;
}

// HOME wins when it is set and non-empty. Otherwise the password-database home is used, which may
// itself be absent.
std::optional<std::string> home_directory(const PathEnvironment& environment) {
    // An empty HOME would turn every base directory into a relative path.
    if (auto home = variable(environment, "HOME"); home && !home->empty())
        return home;
    return environment.password_home;
}

// With XDG_CACHE_HOME unset or relative and HOME=/home/u, the result is /home/u joined with
// ".cache". The result is nullopt only when there is also no home.
std::optional<std::string> under_home(const PathEnvironment& environment,
                                      std::string_view variable_name, std::string_view fallback) {
    if (auto value = absolute_variable(environment, variable_name))
        return value;
    if (auto home = home_directory(environment))
        return join_paths({*home, std::string(fallback)});
    return std::nullopt;
}

// A missing or unreadable file gives nullopt, so the user directory simply counts as unknown.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The user-dirs file is found under the config base, and the home directory is needed to expand
// "$HOME". Without either, the directory is unknown.
std::optional<std::string> user_directory(const PathEnvironment& environment,
                                          std::string_view key) {
    auto config = under_home(environment, "XDG_CONFIG_HOME", ".config");
    auto home = home_directory(environment);
    if (!config || !home)
        return std::nullopt;
    auto text = read_file(*config + "/user-dirs.dirs");
    if (!text)
        return std::nullopt;
    return find_user_directory(*text, key, *home);
}

// With executable /usr/bin/app, the dirname /usr/bin gives /usr/lib/<package_name>. With
// /home/u/build/app, the result is /home/u/build itself.
std::optional<std::string> resource_directory(const PathEnvironment& environment,
                                              const DirectoryNames& names) {
    if (environment.executable.empty())
        return std::nullopt;
    auto directory = path_dirname(environment.executable);
    if (!directory)
        return std::nullopt;
    // An installed program keeps its resources under the installation
    // prefix; a program run from where it was built keeps them beside it.
    constexpr std::string_view bin = "/bin";
    // The size test keeps a directory of exactly "/bin" out of this branch, which would otherwise
    // leave an empty prefix. That case is handled just below.
    if (directory->size() > bin.size() && directory->ends_with(bin)) {
        std::string prefix = directory->substr(0, directory->size() - bin.size());
        return prefix + "/lib/" + names.package_name;
    }
    if (*directory == bin)
        return "/lib/" + names.package_name;
    return *directory;
}

std::optional<std::string> source_directory(const DirectoryRow& row,
                                            const PathEnvironment& environment,
                                            const DirectoryNames& names) {
    // Each source is one lookup. Runtime has no fallback, so an unset or relative XDG_RUNTIME_DIR
    // makes number 22 unknown.
    switch (row.source) {
    case Source::data:
        return under_home(environment, "XDG_DATA_HOME", ".local/share");
    case Source::config:
        return under_home(environment, "XDG_CONFIG_HOME", ".config");
    case Source::cache:
        return under_home(environment, "XDG_CACHE_HOME", ".cache");
    case Source::home:
        return home_directory(environment);
    case Source::user:
        return user_directory(environment, row.user_key);
    case Source::bin:
        return under_home(environment, "XDG_BIN_HOME", ".local/bin");
    case Source::runtime:
        return absolute_variable(environment, "XDG_RUNTIME_DIR");
    case Source::temp:
        // Unlike the XDG variables, TMPDIR is taken as it is, even when relative. Only an empty or
        // unset TMPDIR falls back to /tmp.
        if (auto value = variable(environment, "TMPDIR"); value && !value->empty())
            return value;
        return std::string("/tmp");
    case Source::resource:
        return resource_directory(environment, names);
    }
    // Reached only when `row.source` holds a value that is not one of the enumerators.
    return std::nullopt;
}

// The value of an assignment in the file: a double-quoted text with
// backslash escapes, or the bare rest of the line.
std::string assigned_value(std::string_view text) {
    // An unquoted value loses its trailing spaces, tabs and carriage returns, but not leading
    // ones. For example, `$HOME/Music  ` becomes `$HOME/Music`.
    if (text.empty() || text.front() != '"') {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.remove_suffix(1);
        return std::string(text);
    }
    std::string value;
    // Reading stops at the first unescaped quote or at the end of the text, and anything after the
    // closing quote is dropped. A backslash takes the next character literally, so `"$HOME/A\"B"`
    // gives `$HOME/A"B`.
    for (std::size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        value += text[i];
    }
    return value;
}

} // namespace

// Entries with no '=' are skipped. For a name that appears twice, emplace keeps the first value.
PathEnvironment capture_path_environment() {
    PathEnvironment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        environment.variables.emplace(std::string(text.substr(0, equals)),
                                      std::string(text.substr(equals + 1)));
    }
    environment.password_home = password_database_home();
    // readlink does not add a terminating null and returns -1 on failure. A length that fills the
    // whole buffer may be cut short, so in both cases `executable` stays empty and the resource
    // directory becomes unknown.
    std::vector<char> executable(4096);
    auto length = readlink("/proc/self/exe", executable.data(), executable.size());
    if (length > 0 && static_cast<std::size_t>(length) < executable.size())
        environment.executable.assign(executable.data(), static_cast<std::size_t>(length));
    return environment;
}

Result<std::string> resolve_base_directory(int directory, const PathEnvironment& environment,
                                           const DirectoryNames& names) {
    // The range is checked before the table is indexed with `directory - 1`.
    if (directory < first_base_directory || directory > last_base_directory)
        return Error{std::string(unknown_path)};
    const DirectoryRow& row = directory_table[directory - first_base_directory];
    auto base = source_directory(row, environment, names);
    if (!base)
        return Error{std::string(unknown_path)};
    // When there is neither an identifier nor a tail, the base is returned unchanged, without
    // passing through join_paths.
    std::vector<std::string> parts{*base};
    if (row.under_identifier)
        parts.push_back(names.identifier);
    if (!row.tail.empty())
        parts.emplace_back(row.tail);
    return parts.size() == 1 ? *base : join_paths(parts);
}

std::optional<std::string> find_user_directory(std::string_view file_text, std::string_view key,
                                               std::string_view home) {
    // The key "MUSIC" gives the prefix "XDG_MUSIC_DIR=". It must begin the line after any leading
    // blanks, with no space before '=', so '#' comment lines never match.
    std::string name = "XDG_" + std::string(key) + "_DIR=";
    std::optional<std::string> found;
    std::istringstream lines{std::string(file_text)};
    std::string line;
    // There is no early return. Each valid match overwrites `found`, so the last one wins, and a
    // later invalid line leaves an earlier value in place.
    while (std::getline(lines, line)) {
        std::string_view text(line);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        if (!text.starts_with(name))
            continue;
        std::string value = assigned_value(text.substr(name.size()));
        constexpr std::string_view home_variable = "$HOME";
        // "$HOME" must be followed by the end of the value or by '/'. So "$HOMEDIR/x" is not
        // expanded, and since it is not absolute it is dropped.
        if (value.starts_with(home_variable) &&
            (value.size() == home_variable.size() || value[home_variable.size()] == '/')) {
            // With home /home/u and value "$HOME/Music", `rest` is "/Music" and is joined onto the
            // home directory.
            std::string rest = value.substr(home_variable.size());
            found = join_paths({std::string(home), rest});
            // "$HOME/" names the home directory itself.
            if (found->size() > 1 && found->back() == '/')
                found->pop_back();
        } else if (!value.empty() && value.front() == '/') {
            // An absolute value is kept word for word. A relative one leaves `found` as it was.
            found = value;
        }
    }
    return found;
}

} // namespace veyra
