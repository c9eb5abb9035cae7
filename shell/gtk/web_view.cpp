/*
 * Ties a WebKit view to the shell. The constructor stores the WebView on its WebKit object so
 * from_view can find it, and connect_signals routes the view's signals to static handlers that get
 * the WebView back from their user-data pointer. Scripts wait in a queue until the first committed
 * load, then run in order. Each committed load or page-process end starts a new document number
 * and tells the application the old one ended. Navigations must pass both the view's handler and
 * the application, mouse buttons 8 and 9 become page scripts, and URI-list drags from outside
 * become enter, over, drop and leave reports for the web view and its window.
 */
#include "shell/gtk/web_view.h"

#include "shell/core/drag_uris.h"
#include "shell/core/mouse_navigation.h"
#include "shell/core/scheme_names.h"
#include "shell/gtk/application.h"

#include <cstring>
#include <optional>

namespace veyra {
namespace {

constexpr const char* webview_data_key = "veyra-webview";
constexpr const char* uri_list_target = "text/uri-list";

// True when the drag offers a URI list. It first asks the toolkit to match the offer against a
// list holding only that type; the smart pointer frees the list on return. A false result makes
// on_drag_motion leave the drag to the page.
bool offers_uri_list(GtkWidget* widget, GdkDragContext* context) {
    GtkTargetListPtr targets(gtk_target_list_new(nullptr, 0));
    gtk_target_list_add(targets.get(), gdk_atom_intern_static_string(uri_list_target), 0, 0);
    GdkAtom found = gtk_drag_dest_find_target(widget, context, targets.get());
    if (found != GDK_NONE)
        return true;
    // The view's own target list may lack the type; look at the offer itself.
    for (GList* item = gdk_drag_context_list_targets(context); item; item = item->next)
        if (GDK_POINTER_TO_ATOM(item->data) == gdk_atom_intern_static_string(uri_list_target))
            return true;
    return false;
}

// The length of a posted string in UTF-16 code units, read without
// converting it; nothing for any other value.
std::optional<double> string_length(JSCValue* value) {
    // Non-strings give nothing, so posted_text converts them whole without a length check.
    if (!jsc_value_is_string(value))
        return std::nullopt;
    GObjectPtr<JSCValue> length = adopt_gobject(jsc_value_object_get_property(value, "length"));
    if (!length || !jsc_value_is_number(length.get()))
        return std::nullopt;
    return jsc_value_to_double(length.get());
}

// A posted value as text. Every UTF-16 code unit becomes at least one byte of
// UTF-8, so a string of more code units than `max_bytes` is too long however
// it converts; it is refused before the engine converts it.
PostedText posted_text(JSCValue* value, std::size_t max_bytes) {
    // With max_bytes 1000, a string of 1001 code units is refused at once. A string of 1000 units
    // is converted and may still come to more than 1000 bytes, so this check only screens out what
    // is surely too long.
    if (auto length = string_length(value); length && *length > static_cast<double>(max_bytes))
        return PostedText::too_long();
    GCharPtr text(jsc_value_to_string(value));
    // A null conversion result gives size 0.
    std::size_t size = text ? std::strlen(text.get()) : 0;
    return PostedText::taken(std::move(text), size);
}

// Document numbers are never given twice in the process; 64 bits do not
// run out.
std::atomic<DocumentId> last_document{no_document};

// Pre-increment on the atomic returns the new value, so concurrent callers each get a different
// number, and the first number is one past no_document.
DocumentId next_document() {
    return ++last_document;
}

} // namespace

// Each web view starts with its own fresh document number before any page loads.
WebView::WebView(Application& application, std::string label, std::string window_label,
                 WebKitWebView* view, std::shared_ptr<WebContextEntry> context,
                 NavigationHandler navigation_handler)
    : m_application(application), m_label(std::move(label)),
      m_window_label(std::move(window_label)), m_view(retain_gobject(view)),
      m_context(std::move(context)), m_navigation_handler(std::move(navigation_handler)),
      m_shown(std::make_shared<ShownDocument>(next_document())) {
    // The destructor clears this pointer again, so from_view stops returning a WebView that no
    // longer exists.
    g_object_set_data(G_OBJECT(view), webview_data_key, this);
}

WebView::~WebView() {
    // A pending idle leave check is removed so it cannot run after this object is gone.
    if (m_drag.leave_source)
        g_source_remove(m_drag.leave_source);
    if (m_view) {
        g_object_set_data(G_OBJECT(m_view.get()), webview_data_key, nullptr);
        // Disconnecting by data removes every handler that connect_signals attached with this as
        // user data, on the view and on its content manager.
        g_signal_handlers_disconnect_by_data(m_view.get(), this);
        if (auto* manager = webkit_web_view_get_user_content_manager(m_view.get()))
            g_signal_handlers_disconnect_by_data(manager, this);
    }
}

// Null for a view that was never wrapped or whose WebView has been destroyed.
WebView* WebView::from_view(WebKitWebView* view) {
    return static_cast<WebView*>(g_object_get_data(G_OBJECT(view), webview_data_key));
}

// take_focus is used up at the first load start. Without drag_drop_handling no drag handler is
// connected, and drags go to the engine untouched.
void WebView::connect_signals(bool drag_drop_handling, bool take_focus) {
    m_take_focus = take_focus;
    GObject* view = G_OBJECT(m_view.get());
    g_signal_connect(view, "close", G_CALLBACK(on_close), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_terminated), this);
    g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_button), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    if (drag_drop_handling) {
        g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), this);
        g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), this);
        g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
        g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), this);
    }
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(m_view.get());
    // The detailed signal name limits delivery to messages posted to the shell's handler name.
    const std::string signal = "script-message-received::" + std::string(message_handler_name);
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_script_message), this);
}

void WebView::evaluate_script(std::string script) {
    // Before the first commit the script is stored; on_load_changed later runs the stored scripts
    // in the order they came.
    if (!m_committed) {
        m_pending_scripts.push_back(std::move(script));
        return;
    }
    run_script_now(script);
}

void WebView::evaluate_script_in(DocumentId document, std::string script) {
    // Unlike evaluate_script, this never queues: a script for a document that is no longer shown,
    // or one sent before the first commit, is dropped.
    if (m_committed && m_shown->is(document))
        run_script_now(script);
}

void WebView::end_document(DocumentId next, PageEnd end) {
    // The new number is in place before anyone hears of the end: a call of
    // the ended document that checks from now on finds it ended.
    DocumentId ended = m_shown->replace(next);
    m_application.page_ended(m_label, ended, end);
}

void WebView::run_script_now(const std::string& script) {
    // After destroy every request is ignored, including scripts drained from the queue.
    if (m_destroyed)
        return;
    webkit_web_view_evaluate_javascript(m_view.get(), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// Returning TRUE means the decision is taken here. A request without a URI is checked as the empty
// string.
gboolean WebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) noexcept {
    // New-window actions and response decisions are the engine's.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    auto* webview = static_cast<WebView*>(self);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string url = uri ? uri : "";
    // The handler is asked first; when it refuses, the application is never asked.
    bool allowed = (!webview->m_navigation_handler || webview->m_navigation_handler(url)) &&
                   webview->m_application.navigation_allowed(webview->m_label, url);
    if (allowed)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

void WebView::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) noexcept {
    auto* webview = static_cast<WebView*>(self);
    // Focus is grabbed at most once, at the first load start after connect_signals set take_focus.
    if (event == WEBKIT_LOAD_STARTED && webview->m_take_focus) {
        webview->m_take_focus = false;
        gtk_widget_grab_focus(GTK_WIDGET(view));
    }
    // Every commit, the first one included, ends the previous document and gives the view a new
    // number.
    if (event == WEBKIT_LOAD_COMMITTED)
        webview->end_document(next_document(), PageEnd::new_document);
    // The number is replaced before queued scripts run, so those scripts run in the new document.
    if (event == WEBKIT_LOAD_COMMITTED && !webview->m_committed) {
        webview->m_committed = true;
        // m_committed is already true here, so any evaluation made while draining runs at once
        // instead of joining the queue; clearing leaves the moved-from member surely empty.
        auto pending = std::move(webview->m_pending_scripts);
        webview->m_pending_scripts.clear();
        for (const auto& script : pending)
            webview->run_script_now(script);
    }
}

void WebView::on_close(WebKitWebView* view, gpointer) noexcept {
    // The page closed itself: the web view goes, its window stays.
    gtk_widget_destroy(GTK_WIDGET(view));
}

void WebView::on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                    gpointer self) noexcept {
    // The document died with its process; what recovery loads is another.
    static_cast<WebView*>(self)->end_document(next_document(), PageEnd::page_process_ended);
}

void WebView::on_destroy(GtkWidget*, gpointer self) noexcept {
    auto* webview = static_cast<WebView*>(self);
    // The guard makes a repeated destroy emission do nothing.
    if (webview->m_destroyed)
        return;
    webview->m_destroyed = true;
    // Removing the registry entry may drop the last reference; keep_alive holds the object until
    // end_document returns. The document becomes no_document, so document() reports none from then
    // on.
    auto keep_alive = webview->shared_from_this();
    webview->m_context->webview_labels.erase(webview->m_label);
    webview->m_application.webviews().remove_entry(webview->m_label, webview);
    webview->end_document(no_document, PageEnd::webview_gone);
}

gboolean WebView::on_button(GtkWidget*, GdkEventButton* event, gpointer self) noexcept {
    // Every other button returns FALSE and is handled by the engine.
    if (event->button != 8 && event->button != 9)
        return FALSE;
    static_cast<WebView*>(self)->handle_navigation_button(event);
    // Buttons 8 and 9 never reach the engine's own handling.
    return TRUE;
}

void WebView::handle_navigation_button(GdkEventButton* event) {
    // Any event that is not a release counts as a press, double and triple presses included.
    bool press = event->type != GDK_BUTTON_RELEASE;
    // Button 8 sets bit 1 and button 9 sets bit 2. The bits persist across events, so releasing
    // one while the other is held still reports the other as held.
    unsigned bit = event->button == 8 ? 1u : 2u;
    if (press)
        m_held_navigation_buttons |= bit;
    else
        m_held_navigation_buttons &= ~bit;

    // Zoom and the text-only setting go to page_coordinate with each widget coordinate.
    WebKitSettings* settings = webkit_web_view_get_settings(m_view.get());
    double zoom = webkit_web_view_get_zoom_level(m_view.get());
    bool text_only = webkit_settings_get_zoom_text_only(settings);
    GdkModifierType state = static_cast<GdkModifierType>(event->state);

    MouseNavigationEvent navigation;
    navigation.phase =
        press ? MouseNavigationEvent::Phase::press : MouseNavigationEvent::Phase::release;
    navigation.toolkit_button = event->button;
    navigation.x = page_coordinate(event->x, zoom, text_only);
    navigation.y = page_coordinate(event->y, zoom, text_only);
    // page_buttons takes left, right and middle in that order, read from GDK button masks 1, 3 and
    // 2, plus the held navigation bits.
    navigation.buttons = page_buttons(state & GDK_BUTTON1_MASK, state & GDK_BUTTON3_MASK,
                                      state & GDK_BUTTON2_MASK, m_held_navigation_buttons);
    // Example: a GDK_2BUTTON_PRESS gives 2 and a release gives 1.
    navigation.click_count = event->type == GDK_2BUTTON_PRESS   ? 2
                             : event->type == GDK_3BUTTON_PRESS ? 3
                                                                : 1;
    navigation.ctrl = state & GDK_CONTROL_MASK;
    // Super and Meta both set meta.
    navigation.meta = state & (GDK_SUPER_MASK | GDK_META_MASK);
    navigation.shift = state & GDK_SHIFT_MASK;
    navigation.alt = state & GDK_MOD1_MASK;
    // This goes through evaluate_script, so clicks made before the first commit are queued and
    // replayed.
    evaluate_script(mouse_navigation_script(navigation));
}

void WebView::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer self) noexcept {
    auto* webview = static_cast<WebView*>(self);
    // posted_text applies the application's size limit before page_message sees the value.
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    webview->m_application.page_message(
        *webview, posted_text(value, webview->m_application.page_message_limit()));
}

// Each drag report goes out twice: once under the web view's label, and once as a window event
// under the current window label, which set_window_label may have changed.
void WebView::report_drag(DragDropEvent event) {
    m_application.emit_webview_event(m_label, event);
    m_application.emit_window_event(m_window_label, window_events::DragDrop{std::move(event)});
}

gboolean WebView::on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                 guint time, gpointer self) noexcept {
    auto* webview = static_cast<WebView*>(self);
    // Only the first motion of a drag decides whether the drag is tracked. m_drag is reset before
    // tracking begins, so nothing from an earlier drag remains.
    if (!webview->m_drag.tracking) {
        // A drag that starts in this web view (a link, an image, an element
        // the page made draggable) is the page's own, as is plain text.
        if (gtk_drag_get_source_widget(context) == widget || !offers_uri_list(widget, context))
            return FALSE;
        webview->m_drag = {};
        webview->m_drag.tracking = true;
    }
    // A motion after a leave cancels the pending leave check, because the pointer came back.
    if (webview->m_drag.leave_source) {
        g_source_remove(webview->m_drag.leave_source);
        webview->m_drag.leave_source = 0;
    }
    webview->m_drag.x = x;
    webview->m_drag.y = y;
    // The data is requested once per drag. Enter is reported in on_drag_data_received when the
    // data arrives, and over reports are sent only after that.
    if (!webview->m_drag.data_requested) {
        webview->m_drag.data_requested = true;
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(uri_list_target), time);
    } else if (webview->m_drag.entered) {
        webview->report_drag(
            {DragDropEvent::Kind::over, {}, static_cast<double>(x), static_cast<double>(y)});
    }
    // While a drag is tracked, a copy is always offered.
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

gboolean WebView::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                               guint time, gpointer self) noexcept {
    auto* webview = static_cast<WebView*>(self);
    // A drop of an untracked drag returns FALSE and stays with the engine.
    if (!webview->m_drag.tracking)
        return FALSE;
    if (webview->m_drag.leave_source) {
        g_source_remove(webview->m_drag.leave_source);
        webview->m_drag.leave_source = 0;
    }
    // dropping makes the next data reply count as a drop, and it stops a pending leave check from
    // reporting a leave.
    webview->m_drag.dropping = true;
    webview->m_drag.x = x;
    webview->m_drag.y = y;
    // The data is fetched again for the drop; the paths arrive in on_drag_data_received.
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(uri_list_target), time);
    return TRUE;
}

void WebView::on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                    GtkSelectionData* selection, guint, guint time,
                                    gpointer self) noexcept {
    auto* webview = static_cast<WebView*>(self);
    // Replies for other targets, or any reply while no drag is tracked, fall through to the
    // engine.
    if (!webview->m_drag.tracking ||
        gtk_selection_data_get_target(selection) != gdk_atom_intern_static_string(uri_list_target))
        return;
    // Stopping the emission keeps the engine's own handler from also acting on this data.
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    gint length = 0;
    const guchar* data = gtk_selection_data_get_data_with_length(selection, &length);
    std::vector<std::string> paths;
    // Only "file:" URIs name files; other entries of the list are left out.
    if (data && length > 0)
        for (const auto& uri : parse_uri_list(
                 {reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)}))
            if (auto path = drag_uri_to_path(uri))
                paths.push_back(std::move(*path));
    // A drop is reported at the reply's coordinates, and then all drag state is reset.
    if (webview->m_drag.dropping) {
        webview->report_drag({DragDropEvent::Kind::drop, std::move(paths), static_cast<double>(x),
                              static_cast<double>(y)});
        // The drag is marked successful, and the source is not asked to delete its data.
        gtk_drag_finish(context, TRUE, FALSE, time);
        webview->m_drag = {};
        return;
    }
    // A reply before the drop gives at most one enter, at the last motion's position; later
    // replies report nothing.
    if (!webview->m_drag.entered) {
        webview->m_drag.entered = true;
        webview->report_drag(
            {DragDropEvent::Kind::enter, std::move(paths), webview->m_drag.x, webview->m_drag.y});
    }
}

void WebView::on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer self) noexcept {
    auto* webview = static_cast<WebView*>(self);
    if (!webview->m_drag.tracking)
        return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // The toolkit sends a leave right before a drop: decide once the loop is
    // idle whether this drag really left.
    if (!webview->m_drag.leave_source)
        webview->m_drag.leave_source = g_idle_add(report_drag_leave, webview);
}

// Clearing leave_source first records that no check is pending. During a drop the state is left
// alone so the drop can still finish. Otherwise the drag is reset, and a leave at 0,0 is reported
// only if an enter was reported before.
gboolean WebView::report_drag_leave(gpointer self) noexcept {
    auto* webview = static_cast<WebView*>(self);
    webview->m_drag.leave_source = 0;
    if (webview->m_drag.dropping)
        return G_SOURCE_REMOVE;
    bool entered = webview->m_drag.entered;
    webview->m_drag = {};
    if (entered)
        webview->report_drag({DragDropEvent::Kind::leave, {}, 0, 0});
    return G_SOURCE_REMOVE;
}

} // namespace veyra
