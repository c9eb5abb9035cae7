#pragma once

#include "access/families/scripted_family.h"
#include "bridge/core/page_scripts.h"

namespace veyra {

// The "path" family. Its page script gives page code the separators of paths
// and of search-path lists.
class PathFamily final : public ScriptedFamily {
public:
    static constexpr std::string_view family_name = "path";

    static Result<std::shared_ptr<PathFamily>> create() {
        return make_scripted_family<PathFamily>(render_path_family_script());
    }

    explicit PathFamily(std::string page_script)
        : ScriptedFamily(family_name, std::move(page_script)) {}
};

} // namespace veyra
