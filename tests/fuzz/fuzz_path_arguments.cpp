// Reads the path commands' arguments out of arbitrary request bodies the way
// the path family does, runs the path operations on what was read, and checks
// what their results promise.
#include "access/families/base_directories.h"
#include "access/families/path_operations.h"
#include "bridge/transport/json_text.h"
#include "shell/core/command_arguments.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace veyra;

namespace {

// Traps rather than returning, so the fuzzer records a broken property as a crash.
void check(bool holds) {
    if (!holds)
        __builtin_trap();
}

// Splits at '/' and compares each component with ".."; the `<=` also examines the empty component
// after a trailing slash, so "a/.." is true and "a/..b" is false.
bool has_dot_dot_component(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

void use_path(const std::string& path, const std::string& ext) {
    // Normalising must be idempotent and keep absoluteness; the parent must keep it too.
    auto normalized = normalize_path(path);
    check(normalize_path(normalized) == normalized);
    check(path_is_absolute(normalized) == path_is_absolute(path));
    if (auto parent = path_dirname(path))
        check(path_is_absolute(*parent) == path_is_absolute(path));
    if (auto extension = path_extname(path))
        check(extension->find_first_of("./") == std::string::npos);
    if (auto name = path_basename(path, ext))
        check(name->find('/') == std::string::npos);
}

void use_paths(const std::vector<std::string>& paths) {
    // Joining must already give a normalised path.
    auto joined = join_paths(paths);
    check(normalize_path(joined) == joined);
    // Resolving against an absolute base must give an absolute path with no ".." component left.
    auto resolved = resolve_paths(paths, "/current/directory");
    check(path_is_absolute(resolved));
    check(!has_dot_dot_component(resolved));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The raw text is first used as a path itself, before any JSON reading.
    use_path(std::string(text), "");

    auto parsed = parse_json(text);
    if (!parsed)
        return 0;
    RequestBody body = std::move(*parsed);
    CommandArguments arguments("basename", body);
    // A read directory must lie within the bounds passed in.
    if (auto directory = arguments.integer("directory", first_base_directory, last_base_directory))
        check(*directory >= first_base_directory && *directory <= last_base_directory);
    auto path = arguments.required<std::string>("path");
    auto ext = arguments.optional<std::string>("ext");
    // Both reads must succeed; an absent "ext" counts as the empty extension.
    if (path && ext)
        use_path(*path, ext->value_or(""));
    if (auto paths = arguments.required<std::vector<std::string>>("paths"); paths)
        use_paths(*paths);
    return 0;
}
