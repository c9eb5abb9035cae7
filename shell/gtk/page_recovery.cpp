/*
 * Keeps a web view usable when its web process ends or when its start address cannot load for want
 * of a network. attach_page_recovery builds a PageRecovery and stores it as the view's object
 * data, so it lives and dies with the view. The recovery listens to the view's termination and
 * load signals and, when there is a start address, to the process-wide network monitor. A crash is
 * logged and answered by the crash guard with a reload, an error page or nothing. An offline
 * failure of the start address shows an offline page and schedules retries paced by the retry
 * state. Loads the recovery starts itself are counted, so only loads from elsewhere reset that
 * state.
 */
#include "shell/gtk/page_recovery.h"

#include "shell/core/glib_ptr.h"
#include "shell/core/page_recovery.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/pixbuf.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

namespace veyra {
namespace {

constexpr const char* recovery_data_key = "veyra-page-recovery";

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "exceeded the memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return "terminated on request";
    }
    // Reached for any reason value the switch does not list, so the log line still gets a text.
    return "ended";
}

// Whether a failed load failed for want of a network: the name could not be
// resolved, or no route leads to the host, or the system has no network.
bool is_offline_failure(const GError* error) {
    if (!error)
        return false;
    // A failed name lookup counts as offline whatever the monitor says.
    if (error->domain == G_RESOLVER_ERROR)
        return true;
    if (error->domain == G_IO_ERROR && (error->code == G_IO_ERROR_NETWORK_UNREACHABLE ||
                                        error->code == G_IO_ERROR_HOST_UNREACHABLE))
        return true;
    // A cancelled load is never treated as offline, so the engine handles it as usual.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        return false;
    // Other failures count as offline only when the monitor reports no network; a certificate
    // error with the network up gives false and the engine's own error page.
    return !g_network_monitor_get_network_available(g_network_monitor_get_default());
}

// The icon as a PNG data address, for a page that must show without any
// network; empty when there is no icon.
std::string icon_data_url(const RgbaImage& icon) {
    // A page-sized picture is enough: 64 logical pixels, twice for sharpness.
    auto pixbuf = fitted_to_square(pixbuf_from_rgba(icon), 128);
    if (!pixbuf)
        return {};
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr))
        return {};
    // Takes ownership of the saved buffer so it is freed after encoding; an empty result from any
    // failed step leaves the offline page without an icon address.
    GCharPtr png(buffer);
    GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(png.get()), size));
    return std::string("data:image/png;base64,") + encoded.get();
}

class PageRecovery {
public:
    PageRecovery(WebKitWebView* view, std::string label, std::optional<std::string> start_url,
                 std::string app_name, std::string icon_url)
        : m_view(view), m_label(std::move(label)), m_start_url(std::move(start_url)),
          m_app_name(std::move(app_name)), m_icon_url(std::move(icon_url)) {
        // The view's handlers are not disconnected in the destructor; they rely on the recovery
        // being freed only along with the view's data.
        g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
        g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
        // Only a start address can be retried, so the monitor is watched only then; this is also
        // why on_network_changed and on_retry run only while m_start_url holds a value.
        if (m_start_url) {
            m_monitor = g_network_monitor_get_default();
            m_network_handler = g_signal_connect(m_monitor, "network-changed",
                                                 G_CALLBACK(on_network_changed), this);
        }
    }

    ~PageRecovery() {
        // Removing the pending timer and the monitor handler keeps both from calling into a freed
        // recovery, since the monitor outlives any one view.
        if (m_retry_source)
            g_source_remove(m_retry_source);
        if (m_network_handler)
            g_signal_handler_disconnect(m_monitor, m_network_handler);
    }

    PageRecovery(const PageRecovery&) = delete;
    PageRecovery& operator=(const PageRecovery&) = delete;

private:
    static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                              gpointer self) noexcept {
        auto* recovery = static_cast<PageRecovery*>(self);
        const char* current = webkit_web_view_get_uri(view);
        // The current address when the view has one, else the start address, else empty, for the
        // log line and the error page.
        std::string address = current ? current : recovery->m_start_url.value_or("");
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
            // The program asked for it; nothing to recover from.
            g_printerr("the web process of web view `%s` ended: %s\n", recovery->m_label.c_str(),
                       termination_reason(reason));
            return;
        }
        // The guard, given the time of this ending, picks the response; terminations the program
        // requested never reach it.
        CrashResponse response = recovery->m_crashes.process_ended(RecoveryClock::now());
        g_printerr(
            "%s\n",
            crash_line(recovery->m_label, termination_reason(reason), response, address).c_str());
        switch (response) {
        case CrashResponse::reload:
            webkit_web_view_reload(view);
            break;
        case CrashResponse::show_error_page:
            recovery->show_alternate(crash_page_html(recovery->m_app_name, address), address);
            break;
        case CrashResponse::nothing:
            break;
        }
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) noexcept {
        auto* recovery = static_cast<PageRecovery*>(self);
        if (event == WEBKIT_LOAD_STARTED) {
            // Each alternate load the recovery started produces one load start here; consuming it
            // keeps it from counting as leaving the page.
            if (recovery->m_own_loads > 0) {
                --recovery->m_own_loads;
                return;
            }
            // A load the shell did not start as alternate content: the user
            // or the page moved on (or a retry began).
            recovery->m_crashes.load_started_elsewhere();
            // The retry's own load start must not tell the offline state that the page was left;
            // the first foreign start clears the flag either way.
            if (!recovery->m_retry_loading)
                recovery->m_offline.page_left();
            recovery->m_retry_loading = false;
        }
    }

    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const gchar* failing_uri,
                                   GError* error, gpointer self) noexcept {
        auto* recovery = static_cast<PageRecovery*>(self);
        // Only a failed load of exactly the start address, failing for want of a network, is
        // handled. Example: the start address failing with a resolver error shows the offline page
        // under that same address and schedules a retry, while any other address or error leaves
        // the engine's page.
        if (!recovery->m_start_url || !failing_uri || failing_uri != *recovery->m_start_url ||
            !is_offline_failure(error))
            return FALSE; // the engine's own error page
        std::string address = failing_uri;
        recovery->show_alternate(
            offline_page_html(recovery->m_app_name, recovery->m_icon_url, address), address);
        recovery->m_offline.offline_page_shown();
        recovery->schedule_retry();
        // TRUE tells the engine the failure was handled, so it shows no error page of its own.
        return TRUE;
    }

    static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) noexcept {
        auto* recovery = static_cast<PageRecovery*>(self);
        // A network that went away, or a view no longer showing the offline page, needs no retry.
        if (!available || !recovery->m_offline.showing())
            return;
        recovery->m_offline.network_back();
        recovery->schedule_retry();
    }

    static gboolean on_retry(gpointer self) noexcept {
        auto* recovery = static_cast<PageRecovery*>(self);
        // Cleared first because returning G_SOURCE_REMOVE destroys this source, so the destructor
        // must not remove it again.
        recovery->m_retry_source = 0;
        // Only while the offline page is still what the view shows and no
        // other load is under way.
        if (recovery->m_offline.showing() && recovery->m_offline.next_retry() &&
            !webkit_web_view_is_loading(recovery->m_view)) {
            recovery->m_offline.retry_started();
            recovery->m_retry_loading = true;
            webkit_web_view_load_uri(recovery->m_view, recovery->m_start_url->c_str());
        }
        return G_SOURCE_REMOVE;
    }

    void schedule_retry() {
        // One timer at a time: a network change while a retry is pending adds none.
        if (m_retry_source)
            return;
        if (auto delay = m_offline.next_retry())
            m_retry_source = g_timeout_add(static_cast<guint>(delay->count()), on_retry, this);
    }

    void show_alternate(const std::string& html, const std::string& address) {
        // Counted before loading, because the load-started signal for this content follows and
        // must be recognised as the recovery's own.
        ++m_own_loads;
        // The address serves as both content and base address, so the view reports the failed
        // address and relative links resolve against it.
        webkit_web_view_load_alternate_html(m_view, html.c_str(), address.c_str(), address.c_str());
    }

    WebKitWebView* m_view; // owns this recovery
    std::string m_label;
    std::optional<std::string> m_start_url;
    std::string m_app_name;
    std::string m_icon_url;
    CrashLoopGuard m_crashes;
    OfflineRetry m_offline;
    unsigned m_own_loads = 0;
    bool m_retry_loading = false;
    guint m_retry_source = 0;
    GNetworkMonitor* m_monitor = nullptr; // the process-wide monitor
    gulong m_network_handler = 0;
};

} // namespace

void attach_page_recovery(WebKitWebView* view, std::string label,
                          std::optional<std::string> start_url, std::string app_name,
                          const RgbaImage& icon) {
    auto* recovery = new PageRecovery(view, std::move(label), std::move(start_url),
                                      std::move(app_name), icon_data_url(icon));
    // The destroy notify deletes the recovery when the data is cleared or the view is finalized;
    // attaching again under the same key frees the previous recovery first.
    g_object_set_data_full(G_OBJECT(view), recovery_data_key, recovery,
                           [](gpointer data) { delete static_cast<PageRecovery*>(data); });
}

} // namespace veyra
