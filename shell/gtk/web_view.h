#pragma once

#include "assets/core/window_origin.h"
#include "shell/core/lifecycle.h"
#include "shell/core/registry.h"
#include "shell/core/shown_document.h"
#include "shell/core/window_definition.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/web_context_store.h"

#include <memory>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace veyra {

class Application;

// A web view inside a window, with the shell's handling of navigation,
// page-requested close, mouse back/forward buttons and file drags, and the
// queue of script evaluations that wait for the first committed page.
class WebView : public std::enable_shared_from_this<WebView> {
public:
    WebView(Application& application, std::string label, std::string window_label,
            WebKitWebView* view, std::shared_ptr<WebContextEntry> context,
            NavigationHandler navigation_handler);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    const std::string& label() const { return m_label; }
    const std::string& window_label() const { return m_window_label; }
    // A web view moved into another window belongs to that window from then on.
    void set_window_label(std::string label) { m_window_label = std::move(label); }
    // Where the web view sits in its window when it does not fill it.
    WebViewPlacement& placement() { return m_placement; }
    WebKitWebView* view() const { return m_view.get(); }
    ResourceTable& resources() { return m_resources; }
    // The origin of the start address, fixed when the web view is prepared;
    // it stays the same when the page navigates elsewhere.
    const WindowOrigin& window_origin() const { return m_window_origin; }
    void set_window_origin(WindowOrigin origin) { m_window_origin = std::move(origin); }

    // Runs a script in the page; before the first page is committed the
    // evaluations are queued and then run in request order.
    void evaluate_script(std::string script);

    // The document the web view shows now (read on any thread). A new one
    // begins at every committed load and when the page process ends; none
    // once the web view is destroyed.
    DocumentId document() const { return m_shown->get(); }
    std::shared_ptr<const ShownDocument> shown_document() const { return m_shown; }
    // Runs a script in the page only while it still shows `document`: what
    // a document asked for never runs in the next one.
    void evaluate_script_in(DocumentId document, std::string script);

    void connect_signals(bool drag_drop_handling, bool take_focus);

    // The web view that a WebKit object belongs to, if any.
    static WebView* from_view(WebKitWebView* view);

private:
    struct DragState {
        bool tracking = false; // a URI-list drag is over the view
        bool data_requested = false;
        bool entered = false;
        bool dropping = false;
        unsigned leave_source = 0;
        double x = 0, y = 0;
    };

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType, gpointer self) noexcept;
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self) noexcept;
    static void on_close(WebKitWebView*, gpointer self) noexcept;
    static void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                      gpointer self) noexcept;
    static void on_destroy(GtkWidget*, gpointer self) noexcept;
    static gboolean on_button(GtkWidget*, GdkEventButton*, gpointer self) noexcept;
    static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult*,
                                  gpointer self) noexcept;
    static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time,
                                   gpointer self) noexcept;
    static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time,
                                 gpointer self) noexcept;
    static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint x, gint y,
                                      GtkSelectionData*, guint info, guint time,
                                      gpointer self) noexcept;
    static void on_drag_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self) noexcept;
    static gboolean report_drag_leave(gpointer self) noexcept;

    void handle_navigation_button(GdkEventButton* event);
    void report_drag(DragDropEvent event);
    void run_script_now(const std::string& script);
    // The shown document ends; `next` follows it.
    void end_document(DocumentId next, PageEnd end);

    Application& m_application;
    std::string m_label;
    std::string m_window_label;
    GObjectPtr<WebKitWebView> m_view;
    std::shared_ptr<WebContextEntry> m_context;
    NavigationHandler m_navigation_handler;
    ResourceTable m_resources;
    WindowOrigin m_window_origin{"null"};
    WebViewPlacement m_placement;

    std::shared_ptr<ShownDocument> m_shown;
    bool m_committed = false;
    bool m_take_focus = false;
    std::vector<std::string> m_pending_scripts;
    unsigned m_held_navigation_buttons = 0; // bit 1: button 8, bit 2: button 9
    DragState m_drag;
    bool m_destroyed = false;
};

} // namespace veyra
