#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace veyra {

// The exit status of every unrecoverable failure.
inline constexpr int fatal_exit_status = 101;

// Names the calling thread for failure reports ("main" until set otherwise).
// The full name is kept for reports; the kernel's copy is cut to its limit.
void set_current_thread_name(std::string name);
const std::string& current_thread_name();

// The report line: "thread '<name>' failed at <file>:<line>: <message>".
std::string failure_report(std::string_view message, const std::source_location& place);

// Writes the failure report to standard error and ends the process with 101.
[[noreturn]] void fatal(std::string_view message,
                        const std::source_location& place = std::source_location::current());

// Writes a line to standard error without buffering (the program never writes
// to standard output).
void write_error_line(std::string_view line);

} // namespace veyra
