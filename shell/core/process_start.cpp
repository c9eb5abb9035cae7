/*
 * Gets the process ready at start and runs work on a named thread with a chosen stack size.
 * prepare_process makes sure descriptors 0 to 2 are open and ignores SIGPIPE. run_on_named_thread
 * passes a ThreadTask on its own stack to thread_entry. That runs the work and turns any escaping
 * exception into an error line and a failed outcome. The caller joins the thread before it reads
 * that outcome.
 */
#include "shell/core/process_start.h"

#include "shell/core/fatal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace veyra {

void prepare_process() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        // A descriptor counts as closed only when F_GETFD fails with EBADF; any other failure
        // leaves it alone.
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        int opened = open("/dev/null", O_RDWR);
        if (opened < 0)
            std::abort();
        // The lowest free descriptor is the closed one; move it there if not.
        if (opened != descriptor) {
            if (dup2(opened, descriptor) < 0)
                std::abort();
            close(opened);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

namespace {

// Shared by the caller and the new thread; the caller reads outcome only after joining.
struct ThreadTask {
    std::string name;
    const std::function<void()>* work;
    ThreadOutcome outcome = ThreadOutcome::finished;
};

void* thread_entry(void* data) {
    auto* task = static_cast<ThreadTask*>(data);
    set_current_thread_name(task->name);
    try {
        (*task->work)();
    } catch (const std::exception& failure) {
        write_error_line(failure_report(failure.what(), SourcePlace{}));
        // The outcome is written only on failure, so a thread that returns normally keeps the
        // default finished.
        task->outcome = ThreadOutcome::failed;
    } catch (...) {
        write_error_line(failure_report("unknown failure", SourcePlace{}));
        task->outcome = ThreadOutcome::failed;
    }
    return nullptr;
}

} // namespace

ThreadRun run_on_named_thread(const std::string& name, std::size_t stack_size,
                              const std::function<void()>& work) {
    // The task lives on this stack frame, which stays valid because pthread_join below waits for
    // the thread before returning.
    ThreadTask task{name, &work};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // If the stack size is refused, no thread is created and that error is returned as the
    // creation text.
    int error = pthread_attr_setstacksize(&attributes, stack_size);
    pthread_t thread{};
    if (error == 0)
        error = pthread_create(&thread, &attributes, thread_entry, &task);
    // The attributes are released whether or not creation succeeded; the thread does not need them
    // once started.
    pthread_attr_destroy(&attributes);
    if (error != 0)
        return {ThreadOutcome::failed,
                std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")"};
    pthread_join(thread, nullptr);
    return {task.outcome, {}};
}

} // namespace veyra
