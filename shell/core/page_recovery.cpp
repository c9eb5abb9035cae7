/*
 * Decides how a web view recovers after its page process ends or while it is offline, and builds
 * the log line and the small HTML pages for those cases. CrashLoopGuard keeps a deque of recent
 * end times, pruned to the loop window. OfflineRetry tracks whether the offline page shows, the
 * attempts so far and the retries left from the last network report. Both pages come from
 * recovery_page, where the app name and icon URL are HTML-escaped and the address becomes a script
 * string literal.
 */
#include "shell/core/page_recovery.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace veyra {
namespace {

// Escapes the five characters that can open a tag, start an entity or close a quoted attribute, so
// the text fits both element content and attribute values.
std::string html_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A JavaScript string literal for a text inside a <script> element: JSON,
// with "<" written as an escape so the text cannot end the element.
std::string script_string(std::string_view text) {
    // The replace handler turns invalid UTF-8 into U+FFFD instead of throwing; ensure_ascii false
    // keeps other characters as they are.
    std::string json = nlohmann::json(std::string(text))
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(json.size());
    for (char c : json) {
        if (c == '<')
            out += "\\u003c";
        else
            out += c;
    }
    return out;
}

// One calm page: a title line, a sentence and one button that loads the
// address again. The page has no outside resources, so it shows without
// any network.
std::string recovery_page(std::string_view app_name, std::string_view icon_url,
                          std::string_view heading, std::string_view sentence,
                          std::string_view button, std::string_view address) {
    std::string name = html_escaped(app_name);
    // An empty icon URL adds no img element at all.
    std::string icon = icon_url.empty() ? std::string()
                                        : "<img src=\"" + html_escaped(icon_url) +
                                              "\" width=\"64\" height=\"64\" alt=\"\">";
    // location.replace loads the address without a new history entry, so going back does not
    // return to the recovery page.
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + name +
           "</title><style>"
           "html,body{margin:0;height:100%;background:#fff;color:#333;"
           "font-family:system-ui,sans-serif}"
           "body{display:flex;align-items:center;justify-content:center;text-align:center}"
           "h1{font-size:1.4em;font-weight:600;margin:.6em 0 .3em}"
           "p{margin:0 0 1.2em;color:#666}"
           "button{font:inherit;padding:.5em 1.4em;border-radius:6px;border:1px solid #bbb;"
           "background:#f6f6f6;cursor:pointer}"
           "</style></head><body><main>" +
           icon + "<p class=\"app\">" + name + "</p><h1>" + std::string(heading) + "</h1><p>" +
           std::string(sentence) + "</p><button id=\"retry\" type=\"button\" autofocus>" +
           std::string(button) +
           "</button></main><script>document.getElementById('retry').addEventListener('click',"
           "()=>location.replace(" +
           script_string(address) + "));</script></body></html>";
}

} // namespace

CrashResponse CrashLoopGuard::process_ended(RecoveryClock::time_point now) {
    // Times only grow, so old ends sit at the front. Example: ends at 0 s, 10 s and 25 s give
    // three within 30 s and show the error page. Ends at 0 s, 10 s and 40 s prune both earlier
    // ones (40 and 30 are not under 30), leaving one, so that end reloads.
    m_ends.push_back(now);
    while (!m_ends.empty() && now - m_ends.front() >= loop_window)
        m_ends.pop_front();
    // The end is still recorded while the error page stands, so the count is current once
    // load_started_elsewhere clears the flag.
    if (m_error_page_shown)
        return CrashResponse::nothing;
    if (m_ends.size() >= loop_ends) {
        m_error_page_shown = true;
        return CrashResponse::show_error_page;
    }
    return CrashResponse::reload;
}

// All three are cleared, so a later offline page starts again at first_delay and waits for a fresh
// network report.
void OfflineRetry::page_left() {
    m_showing = false;
    m_attempts = 0;
    m_budget = 0;
}

std::optional<std::chrono::milliseconds> OfflineRetry::next_retry() const {
    // No budget means no network report since the page showed, or all retries from the last one
    // are spent.
    if (!m_showing || m_budget == 0)
        return std::nullopt;
    // Doubling stops once longest_delay is reached, so many attempts cannot overflow. Example: 3
    // attempts give 8000 ms; 6 give 64000, capped to 60000.
    auto delay = first_delay;
    for (unsigned i = 0; i < m_attempts && delay < longest_delay; ++i)
        delay *= 2;
    return std::min(delay, longest_delay);
}

// network_back does not reset the attempts, so the backoff keeps growing across reports.
void OfflineRetry::retry_started() {
    ++m_attempts;
    if (m_budget > 0)
        --m_budget;
}

// Example: label "main", reason "crashed" and reload give "the web process of web view `main`
// ended: crashed; reloading <address>".
std::string crash_line(std::string_view webview_label, std::string_view reason,
                       CrashResponse response, std::string_view address) {
    std::string line = "the web process of web view `" + std::string(webview_label) +
                       "` ended: " + std::string(reason) + "; ";
    switch (response) {
    case CrashResponse::reload:
        line += "reloading " + std::string(address);
        break;
    case CrashResponse::show_error_page:
        // loop_window.count() is in seconds, which reads "it ended 3 times within 30 s".
        line += "it ended " + std::to_string(CrashLoopGuard::loop_ends) + " times within " +
                std::to_string(CrashLoopGuard::loop_window.count()) +
                " s, showing the error page for " + std::string(address);
        break;
    case CrashResponse::nothing:
        line += "the error page stays";
        break;
    }
    return line;
}

std::string crash_page_html(std::string_view app_name, std::string_view address) {
    // The crash page passes no icon, so it shows none.
    return recovery_page(app_name, {}, "This page stopped working",
                         "It ended several times in a row, so it was not loaded again.", "Reload",
                         address);
}

std::string offline_page_html(std::string_view app_name, std::string_view icon_url,
                              std::string_view address) {
    return recovery_page(app_name, icon_url, "You are offline",
                         "The page will load by itself when the network is back.", "Try again",
                         address);
}

} // namespace veyra
