#include "shell/core/page_recovery.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using veyra::CrashLoopGuard;
using veyra::CrashResponse;
using veyra::OfflineRetry;
using veyra::RecoveryClock;

namespace {

// The responses to ends at the given seconds after a start.
std::vector<CrashResponse> responses(std::vector<double> seconds) {
    CrashLoopGuard guard;
    RecoveryClock::time_point start{};
    std::vector<CrashResponse> out;
    for (double s : seconds)
        out.push_back(guard.process_ended(
            start +
            std::chrono::duration_cast<RecoveryClock::duration>(std::chrono::duration<double>(s))));
    return out;
}

} // namespace

TEST(CrashLoopGuard, ThreeEndsWithinThirtySecondsStopTheReloads) {
    using R = CrashResponse;
    struct Case {
        std::vector<double> seconds;
        std::vector<R> expected;
    };
    for (const auto& [seconds, expected] : std::vector<Case>{
             {{0}, {R::reload}},
             {{0, 1}, {R::reload, R::reload}},
             {{0, 1, 2}, {R::reload, R::reload, R::show_error_page}},
             {{0, 1, 29.9}, {R::reload, R::reload, R::show_error_page}},
             // The first end has left the window when the third comes.
             {{0, 1, 30}, {R::reload, R::reload, R::reload}},
             {{0, 40, 80, 120}, {R::reload, R::reload, R::reload, R::reload}},
             // Once the error page stands, further ends leave it alone: the
             // error page's own process may end too, and must not loop.
             {{0, 1, 2, 3, 4}, {R::reload, R::reload, R::show_error_page, R::nothing, R::nothing}},
         })
        EXPECT_EQ(responses(seconds), expected) << seconds.size() << " ends";
}

TEST(CrashLoopGuard, ALoadFromElsewhereAnswersTheNextEndAgain) {
    CrashLoopGuard guard;
    RecoveryClock::time_point t{};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(guard.process_ended(t + i * 1s), CrashResponse::reload);
    EXPECT_EQ(guard.process_ended(t + 2s), CrashResponse::show_error_page);
    guard.load_started_elsewhere(); // the error page's button
    // Still three ends within the window: the loop shows the page again.
    EXPECT_EQ(guard.process_ended(t + 3s), CrashResponse::show_error_page);
    guard.load_started_elsewhere();
    // Long after, the process may end once and be reloaded.
    EXPECT_EQ(guard.process_ended(t + 100s), CrashResponse::reload);
}

TEST(OfflineRetry, RetriesWithBackoffOnlyWhileTheOfflinePageShows) {
    OfflineRetry retry;
    retry.network_back();
    EXPECT_EQ(retry.next_retry(), std::nullopt) << "no offline page: nothing to retry";
    retry.offline_page_shown();
    EXPECT_EQ(retry.next_retry(), std::nullopt) << "no report of the network yet";

    // Each report allows six retries; the delay keeps doubling across
    // reports up to a minute.
    std::vector<long> delays;
    for (int report = 0; report < 2; ++report) {
        retry.network_back();
        while (auto delay = retry.next_retry()) {
            delays.push_back(static_cast<long>(delay->count()));
            retry.retry_started();
            retry.offline_page_shown(); // the retry failed again
        }
    }
    EXPECT_EQ(delays, (std::vector<long>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000,
                                         60000, 60000, 60000}));

    // A navigation elsewhere ends the retries; a later offline page starts
    // the backoff over.
    retry.network_back();
    retry.page_left();
    EXPECT_EQ(retry.next_retry(), std::nullopt);
    retry.offline_page_shown();
    retry.network_back();
    EXPECT_EQ(retry.next_retry(), 1000ms);
}

TEST(RecoveryPages, AddressAndNameCannotBreakOutOfThePage) {
    std::string address = "http://127.0.0.1/</script><script>alert(1)</script>\"'";
    for (const std::string& page :
         {veyra::crash_page_html("<b>App</b>", address),
          veyra::offline_page_html("<b>App</b>", "data:image/png;base64,AA==", address)}) {
        EXPECT_EQ(page.find("</script><script>"), std::string::npos);
        EXPECT_EQ(page.find("<b>"), std::string::npos);
        EXPECT_NE(page.find("&lt;b&gt;App&lt;/b&gt;"), std::string::npos);
        EXPECT_NE(page.find("\\u003c/script>\\u003cscript>"), std::string::npos);
    }
    EXPECT_NE(veyra::crash_page_html("Quendal", "https://x/").find(">Reload</button>"),
              std::string::npos);
    std::string offline =
        veyra::offline_page_html("Quendal", "data:image/png;base64,AA==", "https://x/");
    for (const char* text : {">You are offline</h1>", ">Try again</button>", ">Quendal</p>",
                             "<img src=\"data:image/png;base64,AA==\""})
        EXPECT_NE(offline.find(text), std::string::npos) << text;
}

TEST(RecoveryPages, OneLinePerEnd) {
    EXPECT_EQ(veyra::crash_line("main", "crashed", CrashResponse::reload, "http://a/"),
              "the web process of web view `main` ended: crashed; reloading http://a/");
    EXPECT_EQ(veyra::crash_line("main", "crashed", CrashResponse::show_error_page, "http://a/"),
              "the web process of web view `main` ended: crashed; it ended 3 times within 30 s, "
              "showing the error page for http://a/");
}
