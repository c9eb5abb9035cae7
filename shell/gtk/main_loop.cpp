/*
 * Runs the toolkit's default main context as the process's main loop. create must run on the main
 * thread; it initialises the toolkit and registers the application object. run then acquires the
 * context, activates the application and iterates until the loop control says to exit. Work from
 * other threads goes through post into a locked queue that one idle source drains on the main
 * thread, each batch followed by an events-cleared notice. Exit requests travel the same queue,
 * are offered to the event sink, and wake the context so the loop rechecks its exit condition.
 */
#include "shell/gtk/main_loop.h"

#include "shell/core/fatal.h"
#include "shell/core/glib_ptr.h"

#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

namespace veyra {
namespace {

constexpr const char* backend_failure = "Failed to initialize gtk backend!";

std::mutex process_loop_lock;
// Weak, so registering the loop for request_exit does not keep it alive.
std::weak_ptr<MainLoop> process_loop;

[[noreturn]] void backend_failed(const std::string& reason, SourcePlace place = {}) {
    fatal(std::string(backend_failure) + ": " + reason, place);
}

} // namespace

std::shared_ptr<MainLoop> MainLoop::create(bool use_application_id, const char* application_id) {
    // On Linux the main thread's thread id equals the process id; a call from any other thread is
    // fatal.
    if (static_cast<pid_t>(syscall(SYS_gettid)) != getpid())
        fatal("the main loop can only be created on the main thread");

    auto loop = std::shared_ptr<MainLoop>(new MainLoop());
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context))
        backend_failed(
            "Failed to acquire ownership of main context, already acquired by another thread");
    g_main_context_push_thread_default(context);

    // The program name is the toolkit's only argument: command-line options
    // never reach it.
    static char program_name[] = "quendal-app";
    static char* arguments[] = {program_name, nullptr};
    int argument_count = 1;
    // gtk_init_check may rewrite the count and the vector, so it gets local copies pointing at
    // static storage that outlives the call.
    char** argument_vector = arguments;
    if (!gtk_init_check(&argument_count, &argument_vector))
        backend_failed("Failed to initialize GTK");
    loop->m_context = g_main_context_default();
    if (!loop->m_context || !g_main_context_acquire(loop->m_context))
        backend_failed("Failed to acquire default main context");

    // Without an application id every launch is an independent process.
    loop->m_application = adopt_gobject(gtk_application_new(
        use_application_id ? application_id : nullptr, G_APPLICATION_DEFAULT_FLAGS));
    GErrorSlot error;
    if (!g_application_register(G_APPLICATION(loop->m_application.get()), nullptr, error.out()))
        backend_failed(error ? error.message() : "registration failed");
    // The handler gets a raw pointer; the destructor disconnects it by that same pointer before
    // the loop is freed.
    g_signal_connect(loop->m_application.get(), "activate", G_CALLBACK(on_activate), loop.get());

    if (!gdk_display_get_default())
        fatal("GdkDisplay not found. This usually means `gkt_init` hasn't called yet.");
    return loop;
}

MainLoop::~MainLoop() {
    if (m_application)
        g_signal_handlers_disconnect_by_data(m_application.get(), this);
}

void MainLoop::on_activate(GtkApplication*, gpointer self) noexcept {
    auto* loop = static_cast<MainLoop*>(self);
    // Activation posts the start notice once; it becomes the started event.
    if (loop->m_started)
        return;
    loop->m_started = true;
    loop->post([loop] { loop->deliver(lifecycle_events::Started{}); });
}

void MainLoop::deliver(const LifecycleEvent& event) {
    if (m_sink)
        m_sink(event);
}

bool MainLoop::post(std::function<void()> work) {
    // Once run has left its loop nothing is queued, and the caller learns it from false.
    if (!m_accepting.load())
        return false;
    std::lock_guard guard(m_queue_lock);
    m_queue.push_back(std::move(work));
    // Only one idle source is pending at a time: three posts before the next iteration share one
    // source and run in posting order.
    if (!m_drain_scheduled) {
        m_drain_scheduled = true;
        // A source of its own (never a direct call): the work runs on the
        // next iteration of the main thread's loop.
        GSourcePtr source(g_idle_source_new());
        g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
        g_source_set_callback(source.get(), drain_queue, this, nullptr);
        g_source_attach(source.get(), m_context);
    }
    return true;
}

void MainLoop::invoke(std::function<void()> work) {
    if (g_main_context_is_owner(m_context)) {
        work();
        return;
    }
    post(std::move(work));
}

gboolean MainLoop::drain_queue(gpointer self) noexcept {
    auto* loop = static_cast<MainLoop*>(self);
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard guard(loop->m_queue_lock);
        // Swapping under the lock and running outside it lets work post more work; the cleared
        // flag makes such a post attach a fresh source instead of extending this batch.
        batch.swap(loop->m_queue);
        loop->m_drain_scheduled = false;
    }
    for (auto& work : batch)
        work();
    loop->deliver(lifecycle_events::EventsCleared{});
    return G_SOURCE_REMOVE;
}

void MainLoop::deliver_exit_request(std::optional<std::int32_t> code) {
    lifecycle_events::ExitRequested request{code, {}};
    // The sink may veto through the request's reply; the control then records both the code and
    // the veto.
    deliver(request);
    m_control.exit_request_answered(code, request.reply.vetoed());
    if (m_control.should_exit())
        g_main_context_wakeup(m_context);
}

void MainLoop::request_exit(std::int32_t code) {
    if (!post([this, code] { deliver_exit_request(code); }))
        std::_Exit(code);
}

int MainLoop::run() {
    if (!g_main_context_acquire(m_context))
        std::_Exit(1);
    g_main_context_push_thread_default(m_context);
    g_application_activate(G_APPLICATION(m_application.get()));
    while (!m_control.should_exit())
        g_main_context_iteration(m_context, TRUE);
    // Stops accepting before Shutdown is delivered, so work posted during shutdown is refused
    // instead of being left in the queue.
    m_accepting.store(false);
    deliver(lifecycle_events::Shutdown{});
    g_main_context_pop_thread_default(m_context);
    g_main_context_release(m_context);
    return *m_control.exit_code();
}

void set_process_main_loop(std::weak_ptr<MainLoop> loop) {
    std::lock_guard guard(process_loop_lock);
    process_loop = std::move(loop);
}

void request_exit(std::int32_t code) {
    std::shared_ptr<MainLoop> loop;
    {
        std::lock_guard guard(process_loop_lock);
        // The lock covers only the weak-pointer read; the exit request is made outside it.
        loop = process_loop.lock();
    }
    if (!loop)
        std::_Exit(code);
    loop->request_exit(code);
}

} // namespace veyra
