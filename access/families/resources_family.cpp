/*
 * Builds the "resources" family, whose only command, `close`, passes its `rid` to the resource
 * table it holds by reference.
 */
#include "access/families/resources_family.h"

namespace veyra {

ResourcesFamily::ResourcesFamily(ResourceTable& resources) {
    m_commands = CommandTable({
        command(
            "close", RunsOn::any_thread,
            [&resources](CommandCall&, std::uint32_t rid) { return resources.close(rid); },
            argument<std::uint32_t>("rid")),
    });
}

} // namespace veyra
