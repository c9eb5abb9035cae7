#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

// Thins out a flood of alike lines: the first `burst` lines of an interval
// are written; once more come, each is only counted, and one summary line
// with the count is written per interval for as long as they keep coming.
// After an interval without any, lines are written in full again. Not
// thread-safe: its owner holds the lock.
class RateLimitedLines {
public:
    using Clock = std::chrono::steady_clock;
    using Summary = std::function<std::string(std::size_t held_back)>;

    RateLimitedLines(std::size_t burst, Clock::duration interval, Summary summary);

    // What to write now for a new line: the summary of an interval that has
    // ended, if any, then the line itself if it is within the burst.
    std::vector<std::string> note(std::string line, Clock::time_point now);

    // The summary of an interval that has ended by `now`, once; lets a
    // summary out when no further line comes to carry it.
    std::optional<std::string> due(Clock::time_point now);

    // The summary of the lines counted so far, whether or not their interval
    // has ended, once: what is written when no later interval will come.
    std::optional<std::string> held_back();

private:
    std::size_t m_burst;
    Clock::duration m_interval;
    Summary m_summary;
    bool m_limited = false;
    std::size_t m_written = 0;   // lines written in full in this interval
    std::size_t m_held_back = 0; // lines counted since the last summary
    Clock::time_point m_interval_start;
};

} // namespace veyra
