#pragma once

#include "shell/core/command.h"
#include "shell/core/command_family.h"
#include "shell/core/context.h"
#include "shell/core/lifecycle.h"
#include "shell/core/registry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace veyra {

// The version of the window shell itself, which `veyra_version` reports.
inline constexpr std::string_view shell_version = "0.1.0";

// What the "app" family asks of the window shell. Showing, hiding and the
// theme are asked on the main thread (their commands run there); the exit
// request may come from any thread.
class AppControl {
public:
    virtual ~AppControl() = default;
    virtual void show_windows() = 0;
    virtual void hide_windows() = 0;
    // A theme for the whole application; nothing to follow the desktop.
    virtual void set_theme(std::optional<Theme> theme) = 0;
    // Ends the run with the code through the exit request of the main loop.
    virtual void request_exit(std::int32_t code) = 0;
};

// What the "app" family reports about the application.
struct AppFacts {
    std::string name;
    std::string version;
    std::string identifier;
    // The kind of package the program was installed from ("deb", ...);
    // nothing when it was not packaged.
    std::optional<std::string> bundle_type;
    std::optional<RgbaImage> default_window_icon;
};

// The "app" family: the application's identity and its application-wide
// operations.
class AppFamily final : public CommandFamily {
public:
    static constexpr std::string_view family_name = "app";

    AppFamily(AppFacts facts, ResourceTable& resources, std::shared_ptr<AppControl> control);

    std::string_view name() const override { return family_name; }
    const CommandTable* commands() const override { return &m_commands; }

private:
    nlohmann::json default_window_icon();
    AnswerLater exit(CommandCall& call, std::int32_t code);

    AppFacts m_facts;
    ResourceTable& m_resources;
    std::shared_ptr<AppControl> m_control;
    CommandTable m_commands;
};

} // namespace veyra
