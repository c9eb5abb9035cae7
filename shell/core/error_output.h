#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace veyra {

// Lines for standard error, written by a thread of its own: a reader that
// stops reading fills the pipe, and then a write blocks; the thread that
// posts a line never waits for that. At most `capacity` lines wait; further
// ones are dropped and counted, and the count is written once the pipe takes
// lines again.
class ErrorOutput {
public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(std::string_view line)>;
    // Lines that come due with time alone (a summary of lines held back),
    // asked for at least once per `due_check`.
    using DueLine = std::function<std::optional<std::string>(Clock::time_point now)>;

    static constexpr std::size_t default_capacity = 256;

    explicit ErrorOutput(std::size_t capacity = default_capacity, Sink sink = {},
                         DueLine due_line = {},
                         Clock::duration due_check = std::chrono::seconds(1));
    // Writes what still waits, then ends the thread.
    ~ErrorOutput();
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    // Queues a line; never blocks on the pipe.
    void post(std::string line);

private:
    void run();

    std::size_t m_capacity;
    Sink m_sink;
    DueLine m_due_line;
    Clock::duration m_due_check;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::string> m_waiting;
    std::size_t m_dropped = 0;
    bool m_stopping = false;
    std::thread m_writer;
};

// The line that reports lines dropped while standard error was full.
std::string dropped_lines_line(std::size_t count);

} // namespace veyra
