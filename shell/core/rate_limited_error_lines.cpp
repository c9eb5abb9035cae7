#include "shell/core/rate_limited_error_lines.h"

namespace veyra {

RateLimitedErrorLines::RateLimitedErrorLines(std::size_t burst,
                                             RateLimitedLines::Clock::duration interval,
                                             RateLimitedLines::Summary summary,
                                             ErrorOutput::Sink sink)
    : m_limit(burst, interval, std::move(summary)),
      m_output(
          ErrorOutput::default_capacity, std::move(sink),
          [this](RateLimitedLines::Clock::time_point now) {
              std::lock_guard guard(m_lock);
              return m_limit.due(now);
          },
          interval / 4) {}

void RateLimitedErrorLines::report(std::string line) {
    std::lock_guard guard(m_lock);
    for (auto& written : m_limit.note(std::move(line), RateLimitedLines::Clock::now()))
        m_output.post(std::move(written));
}

} // namespace veyra
