/*
 * Joins a RateLimitedLines and an ErrorOutput behind one mutex. report passes each line through
 * the limit and posts what comes out. The output's thread polls for due summaries through the
 * callback given here, under the same lock. close posts the last held-back summary, then ends the
 * output outside the lock.
 */
#include "shell/core/rate_limited_error_lines.h"

namespace veyra {

RateLimitedErrorLines::RateLimitedErrorLines(std::size_t burst,
                                             RateLimitedLines::Clock::duration interval,
                                             RateLimitedLines::Summary summary,
                                             ErrorOutput::Sink sink)
    : m_limit(burst, interval, std::move(summary)),
      m_output(std::make_unique<ErrorOutput>(
          ErrorOutput::default_capacity, std::move(sink),
          [this](RateLimitedLines::Clock::time_point now) {
              // Same lock as report and close, since the limit keeps no lock of its own and this
              // runs on the output's thread.
              std::lock_guard guard(m_lock);
              return m_limit.due(now);
          },
          interval / 4)) {}

RateLimitedErrorLines::~RateLimitedErrorLines() {
    close();
}

void RateLimitedErrorLines::report(std::string line) {
    std::lock_guard guard(m_lock);
    // Null once close has run, so later reports are dropped.
    if (!m_output)
        return;
    for (auto& written : m_limit.note(std::move(line), RateLimitedLines::Clock::now()))
        m_output->post(std::move(written));
}

void RateLimitedErrorLines::close() {
    std::unique_ptr<ErrorOutput> output;
    {
        std::lock_guard guard(m_lock);
        if (!m_output)
            return;
        if (auto summary = m_limit.held_back())
            m_output->post(std::move(*summary));
        // Moved out under the lock, so reports arriving from now on see null.
        output = std::move(m_output);
    }
    // Ended unlocked: until it has, its thread still asks for due summaries.
    output.reset();
}

} // namespace veyra
