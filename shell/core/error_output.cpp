/*
 * Runs a writer thread that hands queued lines to a sink, so the thread that posts a line never
 * waits on a blocked standard error. post and run share a deque, a drop counter and a stop flag
 * under one mutex. Each round, run takes the whole queue, writes it without the lock, then writes
 * the drop summary and any due line. The destructor sets the stop flag and joins only after the
 * last queued lines are written.
 */
#include "shell/core/error_output.h"

#include "shell/core/fatal.h"

#include <utility>

namespace veyra {

// m_writer is declared last, so the thread starts only after every other member is set; an empty
// sink falls back to write_error_line.
ErrorOutput::ErrorOutput(std::size_t capacity, Sink sink, DueLine due_line,
                         Clock::duration due_check)
    : m_capacity(capacity), m_sink(sink ? std::move(sink) : Sink(write_error_line)),
      m_due_line(std::move(due_line)), m_due_check(due_check), m_writer([this] { run(); }) {}

ErrorOutput::~ErrorOutput() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_writer.join();
}

void ErrorOutput::post(std::string line) {
    {
        std::lock_guard guard(m_lock);
        if (m_waiting.size() >= m_capacity) {
            ++m_dropped;
            return;
        }
        m_waiting.push_back(std::move(line));
    }
    m_wake.notify_one();
}

void ErrorOutput::run() {
    std::unique_lock guard(m_lock);
    while (true) {
        // The timeout wakes the thread at least once per due_check even when nothing is queued, so
        // the due line is still asked for.
        m_wake.wait_for(guard, m_due_check, [this] { return m_stopping || !m_waiting.empty(); });
        std::deque<std::string> lines = std::move(m_waiting);
        m_waiting.clear();
        std::size_t dropped = std::exchange(m_dropped, 0);
        bool stopping = m_stopping;
        // Writing happens unlocked, so posting never waits for the pipe.
        guard.unlock();
        for (const auto& line : lines)
            m_sink(line);
        if (dropped > 0)
            m_sink(dropped_lines_line(dropped));
        if (m_due_line)
            if (auto line = m_due_line(Clock::now()))
                m_sink(*line);
        guard.lock();
        // Lines posted during the unlocked write are drained in one more round before the thread
        // ends.
        if (stopping && m_waiting.empty())
            return;
    }
}

std::string dropped_lines_line(std::size_t count) {
    return std::to_string(count) + " lines for standard error were dropped while it was full";
}

} // namespace veyra
