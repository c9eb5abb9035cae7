#pragma once

#include "access/families/command_table.h"
#include "shell/core/result.h"

#include <memory>
#include <string>
#include <string_view>

namespace veyra {

// A family that offers one page script, rendered once when the family is
// made, besides its table of commands.
class ScriptedFamily : public TableFamily {
public:
    ScriptedFamily(std::string_view name, std::string page_script, CommandTable commands = {})
        : TableFamily(name, std::move(commands)), m_page_script(std::move(page_script)) {}

    std::optional<PageScript> page_script() const override {
        return PageScript{m_page_script, true};
    }

private:
    std::string m_page_script;
};

// Makes a family from its rendered page script; a script that could not be
// rendered fails with a text that names the family.
template <typename Family, typename... Rest>
Result<std::shared_ptr<Family>> make_scripted_family(Result<std::string> script, Rest&&... rest) {
    if (!script)
        return Error{"the page script of the family \"" + std::string(Family::family_name) +
                     "\" cannot be rendered: " + script.error().message};
    return std::make_shared<Family>(std::move(*script), std::forward<Rest>(rest)...);
}

} // namespace veyra
