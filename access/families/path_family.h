#pragma once

#include "access/families/base_directories.h"
#include "access/families/scripted_family.h"
#include "shell/core/command.h"

#include <memory>

namespace veyra {

// The "path" family: the base directories of the application and path texts
// worked on with POSIX rules. Its page script gives page code the separators
// of paths and of search-path lists.
class PathFamily final : public ScriptedFamily {
public:
    static constexpr std::string_view family_name = "path";

    static Result<std::shared_ptr<PathFamily>>
    create(std::shared_ptr<const PathEnvironment> environment, DirectoryNames names);

    PathFamily(std::string page_script, std::shared_ptr<const PathEnvironment> environment,
               DirectoryNames names);

    const CommandTable* commands() const override { return &m_commands; }

private:
    Result<std::string> resolve_directory(long long directory,
                                          const std::optional<std::string>& path) const;

    std::shared_ptr<const PathEnvironment> m_environment;
    DirectoryNames m_names;
    CommandTable m_commands;
};

} // namespace veyra
