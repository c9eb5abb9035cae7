#include "access/families/resources_family.h"

namespace veyra {

Handled ResourcesFamily::handle(Invocation& invocation) {
    static const FamilyCommandTable<ResourcesFamily> commands{
        {"close", answer_from<&ResourcesFamily::close>},
    };
    return commands.run(*this, invocation);
}

Result<nlohmann::json> ResourcesFamily::close(const CommandArguments& arguments) {
    auto rid = arguments.required<std::uint32_t>("rid");
    if (!rid)
        return rid.error();
    if (auto closed = m_resources.close(*rid); !closed)
        return closed.error();
    return nlohmann::json();
}

} // namespace veyra
