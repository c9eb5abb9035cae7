#pragma once

#include "access/families/command_table.h"
#include "shell/core/result.h"

#include <memory>

namespace veyra {

// The "webview" family: commands that act on web views, from the window shell.
class WebviewFamily final : public TableFamily {
public:
    static constexpr std::string_view family_name = "webview";

    static Result<std::shared_ptr<WebviewFamily>> create(CommandTable commands = {}) {
        return std::make_shared<WebviewFamily>(std::move(commands));
    }

    explicit WebviewFamily(CommandTable commands) : TableFamily(family_name, std::move(commands)) {}
};

} // namespace veyra
