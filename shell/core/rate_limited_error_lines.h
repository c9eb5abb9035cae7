#pragma once

#include "shell/core/error_output.h"
#include "shell/core/rate_limited_lines.h"

#include <memory>
#include <mutex>
#include <string>

namespace veyra {

// Lines of one kind for standard error, thinned out as RateLimitedLines does
// and written by an ErrorOutput's thread, which also writes a summary that
// comes due while no further line arrives. Any thread may report.
class RateLimitedErrorLines {
public:
    RateLimitedErrorLines(std::size_t burst, RateLimitedLines::Clock::duration interval,
                          RateLimitedLines::Summary summary, ErrorOutput::Sink sink = {});
    // Closes.
    ~RateLimitedErrorLines();

    void report(std::string line);

    // Writes the summary of the lines held back so far, even before its
    // interval ends, and returns once everything reported is written: the
    // program calls it as it ends. Later reports are not written.
    void close();

private:
    std::mutex m_lock;
    RateLimitedLines m_limit;
    // Last: its thread asks the limit for due summaries until it ends.
    std::unique_ptr<ErrorOutput> m_output;
};

} // namespace veyra
