#pragma once

#include "access/families/base_directories.h"
#include "access/families/command_table.h"
#include "access/families/scripted_family.h"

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

    Handled handle(Invocation& invocation) override;

    Result<nlohmann::json> resolve_directory(const CommandArguments& arguments);
    Result<nlohmann::json> resolve(const CommandArguments& arguments);
    Result<nlohmann::json> normalize(const CommandArguments& arguments);
    Result<nlohmann::json> join(const CommandArguments& arguments);
    Result<nlohmann::json> dirname(const CommandArguments& arguments);
    Result<nlohmann::json> extname(const CommandArguments& arguments);
    Result<nlohmann::json> basename(const CommandArguments& arguments);
    Result<nlohmann::json> is_absolute(const CommandArguments& arguments);

    static const FamilyCommandTable<PathFamily>& command_table();

private:
    std::shared_ptr<const PathEnvironment> m_environment;
    DirectoryNames m_names;
};

} // namespace veyra
