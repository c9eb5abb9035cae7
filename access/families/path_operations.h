#pragma once

#include "shell/core/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// Path texts with POSIX rules: "/" separates components, and a path is
// absolute when it begins with "/". Every operation here works on the text
// alone: nothing looks at the file system, so symbolic links are never
// followed and ".." removes the component before it in the text.

// Removes "." components, empty components and each ".." together with the
// component before it. A ".." that has nothing before it stays at the start
// of a relative path and is dropped at the root of an absolute one. A
// trailing "/" is kept; the empty path is ".".
std::string normalize_path(std::string_view path);

// The absolute path the texts give when applied one after another from the
// current directory: an absolute text starts again from the root. The result
// is normalized and has no trailing "/" (except the root itself).
std::string resolve_paths(const std::vector<std::string>& paths,
                          std::string_view current_directory);

// The non-empty texts joined with "/" and normalized; "." when none is left.
std::string join_paths(const std::vector<std::string>& paths);

// The path without its last component (trailing "/" ignored): "." for a
// single relative component; fails for "" and "/".
Result<std::string> path_dirname(std::string_view path);
// The text after the last "." of the last component, without the dot; fails
// when the name has no dot after its first character, or no name.
Result<std::string> path_extname(std::string_view path);
// The last component, without `ext` when it ends with it (and is more than
// it); fails for "", "/", "." and "..".
Result<std::string> path_basename(std::string_view path, std::string_view ext = {});
bool path_is_absolute(std::string_view path);

} // namespace veyra
