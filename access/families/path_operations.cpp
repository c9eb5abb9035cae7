/*
 * Works on path texts alone. simplified_components splits a path at "/" and applies "." and "..",
 * and joined puts the kept components back together with an optional leading "/". normalize_path,
 * resolve_paths and join_paths are built on that pair. dirname, extname and basename instead trim
 * trailing slashes and look at the last component through last_name.
 */
#include "access/families/path_operations.h"

#include <optional>

namespace veyra {
namespace {

constexpr std::string_view no_parent = "path does not have a parent";
constexpr std::string_view no_extension = "path does not have an extension";
constexpr std::string_view no_basename = "path does not have a basename";

// The components after applying "." and "..".
std::vector<std::string_view> simplified_components(std::string_view path, bool absolute) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    // `<=` lets the text after the last "/" be read even when it is empty, and start = end + 1
    // passes the size only after that, ending the loop; "a/" yields "a" and then an empty
    // component that is skipped.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // A ".." removes the name before it. When there is nothing before it, or only a kept
            // "..", it stays in a relative path and is dropped in an absolute one. "../../a/.."
            // relative gives ["..", ".."]; "/../a" gives ["a"].
            if (!components.empty() && components.back() != "..")
                components.pop_back();
            else if (!absolute)
                components.push_back(component);
            continue;
        }
        components.push_back(component);
    }
    return components;
}

std::string joined(const std::vector<std::string_view>& components, bool absolute) {
    // An absolute path with no components comes out as "/" alone.
    std::string text = absolute ? "/" : "";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i != 0)
            text += '/';
        text += components[i];
    }
    return text;
}

// The path without trailing "/" (the root stays "/").
std::string_view without_trailing_slashes(std::string_view path) {
    // The size check keeps a lone "/", so "///" becomes "/" rather than empty.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

// The last component, or nothing for "", "/", "." and "..".
std::optional<std::string_view> last_name(std::string_view path) {
    path = without_trailing_slashes(path);
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    return name;
}

} // namespace

std::string normalize_path(std::string_view path) {
    if (path.empty())
        return ".";
    bool absolute = path.front() == '/';
    std::string text = joined(simplified_components(path, absolute), absolute);
    // A relative path that simplifies to nothing, such as "a/..", becomes ".".
    if (text.empty())
        text.push_back('.');
    // The input's trailing "/" survives: "a/b/" stays "a/b/" and "a/../" becomes "./". The root
    // already ends with "/" and is not doubled.
    if (path.back() == '/' && text.back() != '/')
        text += '/';
    return text;
}

std::string resolve_paths(const std::vector<std::string>& paths,
                          std::string_view current_directory) {
    std::string combined;
    // From the last text back to the first absolute one: what lies before it
    // cannot change the result.
    for (auto text = paths.rbegin(); text != paths.rend(); ++text) {
        if (text->empty())
            continue;
        // Each text is prepended while walking back. ["a", "/b", "c"] gives "c", then "/b/c", and
        // stops at the absolute "/b".
        combined = combined.empty() ? *text : *text + "/" + combined;
        if (text->front() == '/')
            break;
    }
    // With no absolute text, the current directory goes in front. When every text is empty, the
    // result is the normalized current directory.
    if (combined.empty() || combined.front() != '/')
        combined = std::string(current_directory) + "/" + combined;
    // Simplified as absolute, so a ".." above the root is dropped and the result never ends in "/"
    // unless it is the root.
    return joined(simplified_components(combined, true), true);
}

std::string join_paths(const std::vector<std::string>& paths) {
    std::string combined;
    for (const auto& text : paths) {
        if (text.empty())
            continue;
        if (!combined.empty())
            combined += '/';
        combined += text;
    }
    return normalize_path(combined);
}

Result<std::string> path_dirname(std::string_view path) {
    path = without_trailing_slashes(path);
    if (path.empty() || path == "/")
        return Error{std::string(no_parent)};
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(".");
    // A slash at 0 keeps the root, so "/a" gives "/". Otherwise the text before the slash is
    // trimmed again, so "a//b" gives "a".
    return std::string(without_trailing_slashes(path.substr(0, slash == 0 ? 1 : slash)));
}

Result<std::string> path_extname(std::string_view path) {
    auto name = last_name(path);
    if (!name)
        return Error{std::string(no_extension)};
    auto dot = name->rfind('.');
    // A name that starts with its only dot, or ends with a dot, has none.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name->size())
        return Error{std::string(no_extension)};
    return std::string(name->substr(dot + 1));
}

Result<std::string> path_basename(std::string_view path, std::string_view ext) {
    auto name = last_name(path);
    if (!name)
        return Error{std::string(no_basename)};
    // The name must be longer than `ext`: "a.txt" with ".txt" gives "a", but ".txt" with ".txt"
    // stays ".txt".
    if (!ext.empty() && name->size() > ext.size() && name->ends_with(ext))
        name->remove_suffix(ext.size());
    return std::string(*name);
}

bool path_is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

} // namespace veyra
