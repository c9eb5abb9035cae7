#include "access/families/path_family.h"

#include "access/families/path_operations.h"
#include "bridge/core/page_scripts.h"

#include <unistd.h>

namespace veyra {
namespace {

// The current directory of the process, read when a command needs it.
Result<std::string> current_directory() {
    std::string buffer(4096, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return Error{"the current directory cannot be read"};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

Result<nlohmann::json> as_json(Result<std::string> text) {
    if (!text)
        return text.error();
    return nlohmann::json(std::move(*text));
}

} // namespace

Result<std::shared_ptr<PathFamily>>
PathFamily::create(std::shared_ptr<const PathEnvironment> environment, DirectoryNames names) {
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
      m_names(std::move(names)) {}

const FamilyCommandTable<PathFamily>& PathFamily::command_table() {
    static const FamilyCommandTable<PathFamily> table{
        {"resolve_directory", answer_from<&PathFamily::resolve_directory>},
        {"resolve", answer_from<&PathFamily::resolve>},
        {"normalize", answer_from<&PathFamily::normalize>},
        {"join", answer_from<&PathFamily::join>},
        {"dirname", answer_from<&PathFamily::dirname>},
        {"extname", answer_from<&PathFamily::extname>},
        {"basename", answer_from<&PathFamily::basename>},
        {"is_absolute", answer_from<&PathFamily::is_absolute>},
    };
    return table;
}

Handled PathFamily::handle(Invocation& invocation) {
    return command_table().run(*this, invocation);
}

Result<nlohmann::json> PathFamily::resolve_directory(const CommandArguments& arguments) {
    auto directory = arguments.integer("directory", first_base_directory, last_base_directory);
    if (!directory)
        return directory.error();
    auto path = arguments.optional<std::string>("path");
    if (!path)
        return path.error();
    auto base = resolve_base_directory(static_cast<int>(*directory), *m_environment, m_names);
    if (!base)
        return base.error();
    if (!*path || (*path)->empty())
        return nlohmann::json(*base);
    return nlohmann::json(join_paths({*base, **path}));
}

Result<nlohmann::json> PathFamily::resolve(const CommandArguments& arguments) {
    auto paths = arguments.required<std::vector<std::string>>("paths");
    if (!paths)
        return paths.error();
    auto current = current_directory();
    if (!current)
        return current.error();
    return nlohmann::json(resolve_paths(*paths, *current));
}

Result<nlohmann::json> PathFamily::normalize(const CommandArguments& arguments) {
    auto path = arguments.required<std::string>("path");
    if (!path)
        return path.error();
    return nlohmann::json(normalize_path(*path));
}

Result<nlohmann::json> PathFamily::join(const CommandArguments& arguments) {
    auto paths = arguments.required<std::vector<std::string>>("paths");
    if (!paths)
        return paths.error();
    return nlohmann::json(join_paths(*paths));
}

Result<nlohmann::json> PathFamily::dirname(const CommandArguments& arguments) {
    auto path = arguments.required<std::string>("path");
    if (!path)
        return path.error();
    return as_json(path_dirname(*path));
}

Result<nlohmann::json> PathFamily::extname(const CommandArguments& arguments) {
    auto path = arguments.required<std::string>("path");
    if (!path)
        return path.error();
    return as_json(path_extname(*path));
}

Result<nlohmann::json> PathFamily::basename(const CommandArguments& arguments) {
    auto path = arguments.required<std::string>("path");
    if (!path)
        return path.error();
    auto ext = arguments.optional<std::string>("ext");
    if (!ext)
        return ext.error();
    return as_json(path_basename(*path, ext->value_or("")));
}

Result<nlohmann::json> PathFamily::is_absolute(const CommandArguments& arguments) {
    auto path = arguments.required<std::string>("path");
    if (!path)
        return path.error();
    return nlohmann::json(path_is_absolute(*path));
}

} // namespace veyra
