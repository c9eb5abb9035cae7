#include "shell/core/rate_limited_error_lines.h"
#include "shell/core/rate_limited_lines.h"

#include <gtest/gtest.h>

using namespace veyra;
using namespace std::chrono_literals;

namespace {

std::string held(std::size_t count) {
    return "held " + std::to_string(count);
}

} // namespace

TEST(RateLimitedLines, WritesABurstThenOneSummaryPerIntervalUntilTheFloodEnds) {
    // A line is noted at `second`, or (with an empty line) only what is due
    // then is asked for; `written` is what comes out.
    struct Step {
        int second;
        const char* line;
        std::vector<std::string> written;
    };
    const Step steps[] = {
        {0, "a", {"a"}},      {1, "b", {"b"}},
        {2, "c", {}},                       // the burst of two is spent: counted from here on
        {3, "d", {}},         {11, "", {}}, // the interval began with "c"
        {12, "", {held(2)}},                // once, when it has ended
        {13, "", {}},         {14, "e", {}},
        {23, "f", {held(1)}}, // a line carries the summary that came due
        {33, "", {held(1)}},  // "f" too is counted, never lost
        {43, "", {}},         // a whole interval without a line: the flood is over
        {44, "g", {"g"}},     {45, "h", {"h"}},
    };
    RateLimitedLines limit(2, 10s, held);
    const RateLimitedLines::Clock::time_point start{};
    for (const auto& [second, line, written] : steps) {
        auto now = start + std::chrono::seconds(second);
        std::vector<std::string> out;
        if (*line)
            out = limit.note(line, now);
        else if (auto summary = limit.due(now))
            out.push_back(*summary);
        EXPECT_EQ(out, written) << "at second " << second;
    }
}

TEST(ErrorOutput, ABlockedPipeNeverHoldsUpThePosterAndDroppedLinesAreCounted) {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::string> written;
    auto sink = [&](std::string_view line) {
        std::unique_lock guard(lock);
        written.emplace_back(line);
        changed.notify_all();
        // The pipe is full until the test lets it drain.
        changed.wait(guard, [&] { return released; });
    };
    {
        ErrorOutput output(3, sink);
        output.post("1");
        {
            std::unique_lock guard(lock);
            ASSERT_TRUE(changed.wait_for(guard, 10s, [&] { return !written.empty(); }));
        }
        // The writer is stuck on "1": three lines wait, two are dropped.
        for (const char* line : {"2", "3", "4", "5", "6"})
            output.post(line);
        {
            std::lock_guard guard(lock);
            released = true;
        }
        changed.notify_all();
    } // ending the output writes what waits
    EXPECT_EQ(written, (std::vector<std::string>{"1", "2", "3", "4", dropped_lines_line(2)}));
}

TEST(RateLimitedErrorLines, ASummaryComesDueWithoutAFurtherLine) {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> written;
    RateLimitedErrorLines lines(1, 200ms, held, [&](std::string_view line) {
        std::lock_guard guard(lock);
        written.emplace_back(line);
        changed.notify_all();
    });
    for (const char* line : {"a", "b", "c"})
        lines.report(line);
    std::unique_lock guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, 10s, [&] { return written.size() == 2; }));
    EXPECT_EQ(written, (std::vector<std::string>{"a", held(2)}));
}

TEST(RateLimitedErrorLines, ClosingWritesTheLinesHeldBackBeforeTheirIntervalEnds) {
    std::vector<std::string> written; // written by the output's thread, read once it has ended
    RateLimitedErrorLines lines(2, 1h, held,
                                [&](std::string_view line) { written.emplace_back(line); });
    for (const char* line : {"a", "b", "c", "d", "e"})
        lines.report(line);
    lines.close();
    lines.report("f"); // after the end: not written
    EXPECT_EQ(written, (std::vector<std::string>{"a", "b", held(3)}));
}
