/*
 * Builds failure reports tagged with a per-thread name and a source place, and writes lines to
 * standard error with raw write calls. The thread name lives in a thread_local, so each thread
 * reports under its own name. fatal writes the report and then ends the process at once.
 */
#include "shell/core/fatal.h"

#include <cerrno>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace veyra {
namespace {

// Each new thread starts as "main" until set_current_thread_name runs on it.
thread_local std::string thread_name = "main";

// Paths in reports are given from the repository root, as the build knows them.
std::string_view relative_source_path(std::string_view file) {
    // The first listed layer found wins, at its last occurrence:
    // "/build/repo/shell/core/fatal.cpp" becomes "shell/core/fatal.cpp"; a path with no listed
    // layer stays whole.
    for (std::string_view layer :
         {"/src/", "/shell/", "/bridge/", "/access/", "/config/", "/assets/", "/tests/"}) {
        auto at = file.rfind(layer);
        if (at != std::string_view::npos)
            return file.substr(at + 1);
    }
    return file;
}

} // namespace

void set_current_thread_name(std::string name) {
    // The kernel keeps at most 15 bytes of a thread's name.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    thread_name = std::move(name);
}

const std::string& current_thread_name() {
    return thread_name;
}

std::string failure_report(std::string_view message, SourcePlace place) {
    std::string report = "thread '" + thread_name + "' failed at ";
    report += relative_source_path(place.file);
    report += ":" + std::to_string(place.line) + ": ";
    report += message;
    return report;
}

void write_error_line(std::string_view line) {
    std::string text(line);
    text += '\n';
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // A write interrupted by a signal is retried and partial writes continue from where they
        // stopped; an error or a zero-byte write ends the attempt silently.
        ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void fatal(std::string_view message, SourcePlace place) {
    write_error_line(failure_report(message, place));
    // _Exit skips atexit handlers and stdio flushing; the report has already gone out unbuffered.
    std::_Exit(fatal_exit_status);
}

} // namespace veyra
