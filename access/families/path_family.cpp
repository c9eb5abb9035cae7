#include "access/families/path_family.h"

#include "bridge/core/page_scripts.h"

namespace veyra {

Result<std::shared_ptr<PathFamily>> PathFamily::create() {
    auto script = render_path_family_script();
    if (!script)
        return Error{"the page script of the family \"path\" cannot be rendered: " +
                     script.error().message};
    return std::make_shared<PathFamily>(std::move(*script));
}

} // namespace veyra
