#pragma once

// How a web view gets back on its feet when its page cannot be shown: after
// the web engine's page process ended, and when the start address cannot be
// reached for lack of network. The decisions and the page texts live here,
// free of the toolkit; shell/gtk/page_recovery.cpp carries them out.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

using RecoveryClock = std::chrono::steady_clock;

// What to do after the page process of a web view ended.
enum class CrashResponse {
    reload,          // load the current address again
    show_error_page, // a crash loop: stop reloading, show the error page
    nothing,         // the error page already stands; wait for the user
};

// Counts the ends of a web view's page process. Ends are answered with a
// reload until `loop_ends` of them fall within `loop_window`; then the error
// page is shown once, and further ends are left alone (the error page may
// itself need a new process) until a load that the shell did not start.
class CrashLoopGuard {
public:
    static constexpr std::size_t loop_ends = 3;
    static constexpr std::chrono::seconds loop_window{30};

    CrashResponse process_ended(RecoveryClock::time_point now);
    // A load started by the user or by page script: the next end may be
    // answered again. The count of recent ends stays.
    void load_started_elsewhere() { m_error_page_shown = false; }

private:
    std::deque<RecoveryClock::time_point> m_ends;
    bool m_error_page_shown = false;
};

// Retries of the start address while the offline page shows. Each report
// that the network is back allows up to `retries_per_report` retries, the
// first after `first_delay` and each next one after twice the previous
// delay, at most `longest_delay`; the backoff keeps growing until a page
// other than the offline page takes over. A retry is due only while the
// offline page is still what the web view shows.
class OfflineRetry {
public:
    static constexpr unsigned retries_per_report = 6;
    static constexpr std::chrono::milliseconds first_delay{1000};
    static constexpr std::chrono::milliseconds longest_delay{60000};

    void offline_page_shown() { m_showing = true; }
    // Any other page took over (a successful load, or a navigation that the
    // user or a test made): retries stop and the backoff starts over.
    void page_left();
    bool showing() const { return m_showing; }

    // The network monitor reports the network available; a report while
    // no offline page shows is nothing to act on.
    void network_back() {
        if (m_showing)
            m_budget = retries_per_report;
    }
    // The delay before the next retry, or nothing when none is due.
    std::optional<std::chrono::milliseconds> next_retry() const;
    // A retry is about to load the start address.
    void retry_started();

private:
    bool m_showing = false;
    unsigned m_attempts = 0;
    unsigned m_budget = 0;
};

// The words the engine gives for why a page process ended, as one line of
// standard error says them.
std::string crash_line(std::string_view webview_label, std::string_view reason,
                       CrashResponse response, std::string_view address);

// The small page shown instead of reloading into a crash loop; its "Reload"
// button loads `address` again.
std::string crash_page_html(std::string_view app_name, std::string_view address);

// The page shown when the start address cannot be reached for lack of
// network; "Try again" loads `address` again. `icon_url` may be empty.
std::string offline_page_html(std::string_view app_name, std::string_view icon_url,
                              std::string_view address);

} // namespace veyra
