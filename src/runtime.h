#pragma once

#include "shell/core/command.h"
#include "shell/core/context.h"
#include "shell/gtk/application.h"
#include "shell/gtk/web_context_store.h"

#include <functional>
#include <memory>

namespace veyra {

// What a program built on the runtime supplies: its compiled-in context (made
// on the context-creation thread; throwing there fails the start), its
// start-up hook, and optionally more families to register.
struct ProgramDefinition {
    std::function<Context()> build_context;
    Application::SetupHook setup_hook;
    AutomationIdentity automation_identity;
    std::function<Status(Application&)> register_extra_families;
    // The application's own commands (texts without "plugin:"), a table like
    // every family's; a command it does not hold is answered "not found".
    std::shared_ptr<const CommandTable> app_commands;
};

// Runs the program to its end and exits the process with its status.
[[noreturn]] void run_application(const ProgramDefinition& program);

} // namespace veyra
