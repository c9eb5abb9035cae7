#pragma once

#include "shell/core/context.h"
#include "shell/gtk/application.h"
#include "shell/gtk/web_context_store.h"

#include <functional>

namespace veyra {

// What a program built on the runtime supplies: its compiled-in context (made
// on the context-creation thread; throwing there fails the start), its
// start-up hook, and optionally more families to register.
struct ProgramDefinition {
    std::function<Context()> build_context;
    Application::SetupHook setup_hook;
    AutomationIdentity automation_identity;
    std::function<Status(Application&)> register_extra_families;
    // Handles application commands (texts without "plugin:"); without one,
    // each is answered "not found".
    std::function<Handled(Invocation&)> app_command_handler;
};

// Runs the program to its end and exits the process with its status.
[[noreturn]] void run_application(const ProgramDefinition& program);

} // namespace veyra
