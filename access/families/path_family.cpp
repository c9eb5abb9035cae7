/*
 * Builds the "path" family: create renders its page script and hands it to the constructor, which
 * fills a command table whose rows read their named arguments and call the path operations. Only
 * `resolve` and `resolve_directory` reach beyond the text. The first reads the process's current
 * directory on each call. The second asks the shared environment and the directory names for a
 * base directory and joins the optional path to it. Every row may run on any thread.
 */
#include "access/families/path_family.h"

#include "access/families/path_operations.h"
#include "bridge/core/page_scripts.h"

#include <cerrno>
#include <unistd.h>

namespace veyra {
namespace {

// The current directory of the process, read when a command needs it.
// GLib's g_get_current_dir is not used: it answers "/" when the directory
// cannot be read (removed, say), and paths would resolve against the wrong
// place without a word.
Result<std::string> current_directory() {
    // 4096 bytes start the buffer; a longer path makes getcwd fail with ERANGE, and the loop
    // retries with a larger buffer.
    std::string buffer(4096, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        // Any error but ERANGE ends the loop at once. For ERANGE the buffer doubles 4096, 8192,
        // ... up to 2 MiB, and a failure with a buffer above 1 MiB (that is, the 2 MiB one) gives
        // up.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return Error{"the current directory cannot be read"};
        buffer.resize(buffer.size() * 2);
    }
    // getcwd ends the text with a NUL inside the buffer; cutting there drops the unused zero
    // bytes.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

// The number of a base directory, one of those the family knows.
Result<long long> base_directory_number(const CommandArguments& arguments,
                                        std::string_view member) {
    // The family's first and last base directory numbers are passed as the bounds of the integer
    // read.
    return arguments.integer(member, first_base_directory, last_base_directory);
}

} // namespace

Result<std::shared_ptr<PathFamily>>
PathFamily::create(std::shared_ptr<const PathEnvironment> environment, DirectoryNames names) {
    // Rendered once per family; on failure the error names the family and no family is
    // constructed.
    auto script = render_path_family_script();
    if (!script)
        return Error{"the page script of the family \"path\" cannot be rendered: " +
                     script.error().message};
    return std::make_shared<PathFamily>(std::move(*script), std::move(environment),
                                        std::move(names));
}

PathFamily::PathFamily(std::string page_script, std::shared_ptr<const PathEnvironment> environment,
                       DirectoryNames names)
    : ScriptedFamily(family_name, std::move(page_script)), m_environment(std::move(environment)),
      m_names(std::move(names)) {
    const auto path = [] { return argument<std::string>("path"); };
    const auto paths = [] { return argument<std::vector<std::string>>("paths"); };
    // The resolve_directory row captures `this`; the table is a member of the family, so the row
    // lives no longer than the family does.
    m_commands = CommandTable({
        command(
            "resolve_directory", RunsOn::any_thread,
            [this](CommandCall&, long long directory, const std::optional<std::string>& relative) {
                return resolve_directory(directory, relative);
            },
            argument_read_by("directory", base_directory_number),
            optional_argument<std::string>("path")),
        command(
            "resolve", RunsOn::any_thread,
            [](CommandCall&, const std::vector<std::string>& parts) -> Result<std::string> {
                // Read on every call, so a change of directory between calls is seen; when it
                // cannot be read, the command fails with that error instead of resolving.
                VEYRA_ASSIGN_OR_RETURN(current, current_directory());
                return resolve_paths(parts, current);
            },
            paths()),
        command(
            "normalize", RunsOn::any_thread,
            [](CommandCall&, const std::string& text) { return normalize_path(text); }, path()),
        command(
            "join", RunsOn::any_thread,
            [](CommandCall&, const std::vector<std::string>& parts) { return join_paths(parts); },
            paths()),
        command(
            "dirname", RunsOn::any_thread,
            [](CommandCall&, const std::string& text) { return path_dirname(text); }, path()),
        command(
            "extname", RunsOn::any_thread,
            [](CommandCall&, const std::string& text) { return path_extname(text); }, path()),
        command(
            "basename", RunsOn::any_thread,
            [](CommandCall&, const std::string& text, const std::optional<std::string>& ext) {
                // A missing `ext` becomes the empty text, which path_basename treats as nothing to
                // strip.
                return path_basename(text, ext.value_or(""));
            },
            path(), optional_argument<std::string>("ext")),
        command(
            "is_absolute", RunsOn::any_thread,
            [](CommandCall&, const std::string& text) { return path_is_absolute(text); }, path()),
    });
}

Result<std::string> PathFamily::resolve_directory(long long directory,
                                                  const std::optional<std::string>& path) const {
    VEYRA_ASSIGN_OR_RETURN(
        base, resolve_base_directory(static_cast<int>(directory), *m_environment, m_names));
    // With no path, or an empty one, the base comes back exactly as resolved, not normalized.
    // Otherwise join_paths normalizes the pair, so base "/a/b" and path "../c" give "/a/c".
    if (!path || path->empty())
        return base;
    return join_paths({base, *path});
}

} // namespace veyra
