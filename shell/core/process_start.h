#pragma once

#include <functional>
#include <string>

namespace veyra {

// Reopens any closed standard descriptor on /dev/null (aborting when that is
// impossible) and ignores SIGPIPE, so writes to a closed pipe fail instead of
// ending the process.
void prepare_process();

// Runs `work` on a new thread with the given name and stack size and waits
// for it. Returns an error text when the thread cannot be created; a failure
// inside `work` (an exception) is reported on standard error under the
// thread's name and makes the result "failed".
enum class ThreadOutcome { finished, failed };
struct ThreadRun {
    ThreadOutcome outcome = ThreadOutcome::finished;
    std::string creation_error; // non-empty when the thread could not start
};
ThreadRun run_on_named_thread(const std::string& name, std::size_t stack_size,
                              const std::function<void()>& work);

} // namespace veyra
