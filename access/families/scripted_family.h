#pragma once

#include "shell/core/command_family.h"
#include "shell/core/result.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace veyra {

// A family that offers one page script, rendered once when the family is
// made. Its commands come with the family itself.
class ScriptedFamily : public CommandFamily {
public:
    ScriptedFamily(std::string_view name, std::string page_script)
        : m_name(name), m_page_script(std::move(page_script)) {}

    std::string_view name() const override { return m_name; }
    std::optional<PageScript> page_script() const override {
        return PageScript{m_page_script, true};
    }

private:
    std::string_view m_name; // a literal of the family class
    std::string m_page_script;
};

// Makes a family from its rendered page script (and whatever else the family
// is made with); a script that could not be rendered fails with a text that
// names the family.
template <typename Family, typename... Extra>
Result<std::shared_ptr<Family>> make_scripted_family(Result<std::string> script, Extra&&... extra) {
    if (!script)
        return Error{"the page script of the family \"" + std::string(Family::family_name) +
                     "\" cannot be rendered: " + script.error().message};
    return std::make_shared<Family>(std::move(*script), std::forward<Extra>(extra)...);
}

} // namespace veyra
