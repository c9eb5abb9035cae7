#pragma once

#include <string>
#include <string_view>

namespace veyra {

// The exit status of every unrecoverable failure.
inline constexpr int fatal_exit_status = 101;

// Where a failure happened, filled in at the call site (works with GCC and
// Clang alike, unlike std::source_location with Clang 14).
struct SourcePlace {
    const char* file = __builtin_FILE();
    int line = __builtin_LINE();
};

// Names the calling thread for failure reports ("main" until set otherwise).
// The full name is kept for reports; the kernel's copy is cut to its limit.
void set_current_thread_name(std::string name);
const std::string& current_thread_name();

// The report line: "thread '<name>' failed at <file>:<line>: <message>".
std::string failure_report(std::string_view message, SourcePlace place);

// Writes the failure report to standard error and ends the process with 101.
[[noreturn]] void fatal(std::string_view message, SourcePlace place = {});

// Writes a line to standard error without buffering (the program never writes
// to standard output).
void write_error_line(std::string_view line);

} // namespace veyra
