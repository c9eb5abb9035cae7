#include "access/families/event_family.h"

#include "bridge/core/page_scripts.h"

namespace veyra {

Result<std::shared_ptr<EventFamily>> EventFamily::create() {
    auto script = render_event_family_script();
    if (!script)
        return Error{"the page script of the family \"event\" cannot be rendered: " +
                     script.error().message};
    return std::make_shared<EventFamily>(std::move(*script));
}

} // namespace veyra
