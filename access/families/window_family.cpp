#include "access/families/window_family.h"

#include "bridge/core/page_scripts.h"

namespace veyra {

Result<std::shared_ptr<WindowFamily>> WindowFamily::create() {
    auto script = render_drag_region_script();
    if (!script)
        return Error{"the page script of the family \"window\" cannot be rendered: " +
                     script.error().message};
    return std::make_shared<WindowFamily>(std::move(*script));
}

} // namespace veyra
