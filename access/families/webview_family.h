#pragma once

#include "access/families/webview_operations.h"
#include "shell/core/command_family.h"
#include "shell/core/result.h"

#include <memory>

namespace veyra {

// The "webview" family: commands that act on web views. A command names its
// web view with `label`, or acts on the web view that sent it. Without the
// window shell's side the family has no commands.
class WebViewFamily final : public CommandFamily {
public:
    static constexpr std::string_view family_name = "webview";

    static Result<std::shared_ptr<WebViewFamily>> create(std::shared_ptr<WebViewShell> shell) {
        return std::make_shared<WebViewFamily>(std::move(shell));
    }

    explicit WebViewFamily(std::shared_ptr<WebViewShell> shell);

    std::string_view name() const override { return family_name; }
    const CommandTable* commands() const override { return &m_commands; }

private:
    std::shared_ptr<WebViewShell> m_shell;
    CommandTable m_commands;
};

} // namespace veyra
