#include "shell/core/rate_limited_lines.h"

#include <utility>

namespace veyra {

RateLimitedLines::RateLimitedLines(std::size_t burst, Clock::duration interval, Summary summary)
    : m_burst(burst), m_interval(interval), m_summary(std::move(summary)) {}

std::vector<std::string> RateLimitedLines::note(std::string line, Clock::time_point now) {
    std::vector<std::string> lines;
    if (auto summary = due(now))
        lines.push_back(std::move(*summary));
    if (m_limited) {
        ++m_held_back;
        return lines;
    }
    if (m_written == 0)
        m_interval_start = now;
    if (m_written < m_burst) {
        ++m_written;
        lines.push_back(std::move(line));
        return lines;
    }
    // The burst is spent: from here on lines are counted, and the interval
    // of the first summary starts now.
    m_limited = true;
    m_held_back = 1;
    m_interval_start = now;
    return lines;
}

std::optional<std::string> RateLimitedLines::due(Clock::time_point now) {
    if (now - m_interval_start < m_interval)
        return std::nullopt;
    if (!m_limited) {
        m_written = 0;
        return std::nullopt;
    }
    if (m_held_back == 0) {
        // A whole interval passed without a line: the flood is over.
        m_limited = false;
        m_written = 0;
        return std::nullopt;
    }
    std::size_t held_back = m_held_back;
    m_held_back = 0;
    m_interval_start = now;
    return m_summary(held_back);
}

std::optional<std::string> RateLimitedLines::held_back() {
    if (m_held_back == 0)
        return std::nullopt;
    return m_summary(std::exchange(m_held_back, 0));
}

} // namespace veyra
