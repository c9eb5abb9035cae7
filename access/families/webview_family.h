#pragma once

#include "access/families/shell_family.h"
#include "shell/core/result.h"

#include <memory>

namespace veyra {

// The "webview" family: commands that act on web views, from the window shell.
class WebviewFamily final : public CommandFamily {
public:
    static constexpr std::string_view family_name = "webview";

    static Result<std::shared_ptr<WebviewFamily>> create(ShellCommands commands = {}) {
        return std::make_shared<WebviewFamily>(std::move(commands));
    }

    explicit WebviewFamily(ShellCommands commands) : m_commands(std::move(commands)) {}

    std::string_view name() const override { return family_name; }
    Handled handle(Invocation& invocation) override {
        return run_shell_command(m_commands, invocation);
    }

private:
    ShellCommands m_commands;
};

} // namespace veyra
