/*
 * Makes the main-thread command that reads the "options" argument with read_window_options and
 * passes the resulting definition to ApplicationWindows::create_window.
 */
#include "access/families/application_windows.h"

#include "access/core/window_values.h"

#include <utility>

namespace veyra {

Command create_window_command(std::string_view name, ApplicationWindows& windows) {
    return command(
        name, RunsOn::main_thread,
        [&windows](CommandCall&, WindowDefinition& definition) {
            return windows.create_window(std::move(definition));
        },
        argument_read_by("options", read_window_options));
}

} // namespace veyra
