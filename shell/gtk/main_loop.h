#pragma once

#include "shell/core/lifecycle.h"
#include "shell/core/loop_control.h"
#include "shell/core/main_thread_dispatcher.h"
#include "shell/gtk/gobject_ptr.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <mutex>

namespace veyra {

// The main loop on the toolkit's default main context. Created and run on the
// process's main thread; `post` and `request_exit` may be called from any
// thread and carry their work to the main thread.
class MainLoop final : public MainThreadDispatcher {
public:
    using EventSink = std::function<void(const LifecycleEvent&)>;

    // Initialises the toolkit and registers the application object. Every
    // failure here is fatal, with the texts of the start-up failure table.
    static std::shared_ptr<MainLoop> create(bool use_application_id, const char* application_id);
    ~MainLoop();

    GtkApplication* toolkit_application() const { return m_application.get(); }
    GMainContext* context() const { return m_context; }

    // Where lifecycle events go; set before `run`.
    void set_event_sink(EventSink sink) { m_sink = std::move(sink); }

    // Runs until the control value says exit; returns the exit status.
    int run();

    // Queues work for the main thread. Returns false when the loop is gone.
    bool post(std::function<void()> work) override;

    // Runs work on the main thread: at once when called there, else posted.
    void invoke(std::function<void()> work);

    // Posts an exit request with a code; without a loop, exits at once.
    void request_exit(std::int32_t code);

    // Delivers the exit-requested event (main thread) and applies the answer.
    void deliver_exit_request(std::optional<std::int32_t> code);

    void deliver(const LifecycleEvent& event);

private:
    MainLoop() = default;
    static void on_activate(GtkApplication*, gpointer self) noexcept;
    static gboolean drain_queue(gpointer self) noexcept;

    GMainContext* m_context = nullptr;
    GObjectPtr<GtkApplication> m_application;
    EventSink m_sink;
    LoopControl m_control;
    bool m_started = false;

    std::mutex m_queue_lock;
    std::deque<std::function<void()>> m_queue;
    bool m_drain_scheduled = false;
    std::atomic<bool> m_accepting{true};
};

// The loop of this process, for `request_exit` from anywhere.
void set_process_main_loop(std::weak_ptr<MainLoop> loop);

// Posts an exit request with the code to the main loop and wakes it; when the
// loop is gone the process exits at once with the code.
void request_exit(std::int32_t code);

} // namespace veyra
