/*
 * Carries out the webview family's operations on one live GTK web view: WebViewOnScreen holds the
 * shared WebView and turns each request into GTK or WebKit calls on its widget. Positions and
 * sizes go out in physical pixels, which are the logical bounds times the widget's integer scale
 * factor. They come in as PositionValue and SizeValue, converted with that same factor. Setters
 * write the web view's stored placement and then reapply it through place(), so the placement
 * stays the record of where the view should sit. Clearing data and printing finish later, one
 * through a GIO callback and the other through a task posted to the main loop.
 */
#include "access/gtk/webview_on_screen.h"

#include "access/gtk/window_lookup.h"
#include "shell/core/glib_ptr.h"
#include "shell/gtk/application.h"
#include "shell/gtk/gdk_color.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"
#include "shell/gtk/window_builder.h"

#include <webkit2/webkit2.h>

namespace veyra {
namespace {

class WebViewOnScreen final : public WebViewOperations {
public:
    WebViewOnScreen(Application& application, std::shared_ptr<WebView> webview)
        : m_application(application), m_webview(std::move(webview)) {}

    // Example: bounds at logical (10, 20) on a scale-2 screen answer (20, 40). The size is scaled
    // the same way.
    PhysicalPosition position() override {
        GdkRectangle bounds = bounds_in_window();
        int scale = scale_factor();
        return {bounds.x * scale, bounds.y * scale};
    }
    PhysicalSize size() override {
        GdkRectangle bounds = bounds_in_window();
        int scale = scale_factor();
        return {bounds.width * scale, bounds.height * scale};
    }

    void close() override { gtk_widget_destroy(widget()); }
    void hide() override {
        // Showing the whole window again leaves it hidden.
        gtk_widget_set_no_show_all(widget(), TRUE);
        gtk_widget_hide(widget());
    }
    void show() override {
        // Clears the flag that hide sets, so a later show of the whole window also shows this
        // view.
        gtk_widget_set_no_show_all(widget(), FALSE);
        gtk_widget_show(widget());
    }
    void focus() override { gtk_widget_grab_focus(widget()); }

    void set_position(const PositionValue& position) override {
        // Only x and y change; the stored width and height are kept as they were.
        auto [x, y] = position.logical(scale_factor());
        m_webview->placement().x = x;
        m_webview->placement().y = y;
        place();
    }
    void set_size(const SizeValue& size) override {
        auto [width, height] = size.logical(scale_factor());
        m_webview->placement().width = width;
        m_webview->placement().height = height;
        place();
    }
    // On clears the stored width and height. Off stores the view's current logical size, so the
    // view keeps the size it has now.
    void set_auto_resize(bool on) override {
        GdkRectangle bounds = bounds_in_window();
        m_webview->placement().width = on ? std::nullopt : std::optional<double>(bounds.width);
        m_webview->placement().height = on ? std::nullopt : std::optional<double>(bounds.height);
        place();
    }
    void set_zoom(double level) override {
        webkit_web_view_set_zoom_level(m_webview->view(), level);
    }
    void set_background_color(const RgbaColor& color) override {
        GdkRGBA rgba = gdk_color_of(color);
        webkit_web_view_set_background_color(m_webview->view(), &rgba);
    }

    void clear_browsing_data(Finished finished) override {
        WebKitWebsiteDataManager* manager =
            webkit_web_view_get_website_data_manager(m_webview->view());
        // The C API carries only a pointer, so the callback is moved to the heap, and cleared
        // takes it back. A timespan of 0 clears data of every age.
        webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, cleared,
                                          new Finished(std::move(finished)));
    }

    void print() override {
        // The print dialog is modal: it opens after the answer has gone.
        auto view = retain_gobject(m_webview->view());
        m_application.main_loop().post([view] {
            auto operation = adopt_gobject(webkit_print_operation_new(view.get()));
            GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view.get()));
            // Without a real toplevel window, the dialog opens with no parent.
            webkit_print_operation_run_dialog(
                operation.get(), GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
        });
    }

    Status reparent(const std::string& window_label) override {
        VEYRA_ASSIGN_OR_RETURN(target, find_window(m_application, window_label));
        // Moving into the window the view already belongs to is skipped. An unknown label fails in
        // find_window before anything moves.
        if (m_webview->window_label() != window_label)
            move_to_window(*target);
        return {};
    }

private:
    GtkWidget* widget() const { return GTK_WIDGET(m_webview->view()); }
    int scale_factor() const { return gtk_widget_get_scale_factor(widget()); }
    void place() { apply_webview_placement(widget(), m_webview->placement()); }

    // The web view's allocation in its window, in logical pixels; before the
    // first layout, where it was placed.
    GdkRectangle bounds_in_window() const {
        GtkWidget* toplevel = gtk_widget_get_toplevel(widget());
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget(), &allocation);
        int x = 0, y = 0;
        // Coordinates come from the widget tree only once the widget is realized inside a real
        // window and the translation succeeds. Otherwise the stored placement is used, and the
        // allocation fills any width or height left unset.
        if (gtk_widget_get_realized(widget()) && GTK_IS_WINDOW(toplevel) &&
            gtk_widget_translate_coordinates(widget(), toplevel, 0, 0, &x, &y))
            return {x, y, allocation.width, allocation.height};
        const WebViewPlacement& placement = m_webview->placement();
        return {static_cast<int>(placement.x), static_cast<int>(placement.y),
                static_cast<int>(placement.width.value_or(allocation.width)),
                static_cast<int>(placement.height.value_or(allocation.height))};
    }

    // Into the target's container when it holds no web view, otherwise above
    // it at the web view's placement.
    void move_to_window(Window& target) {
        // The extra reference keeps the widget alive between removing it from its old parent,
        // which drops that parent's reference, and adding it to the new one.
        auto keep = retain_gobject(widget());
        if (GtkWidget* parent = gtk_widget_get_parent(widget()))
            gtk_container_remove(GTK_CONTAINER(parent), widget());
        // GListPtr frees the list; only whether it is empty matters.
        GListPtr children(gtk_container_get_children(GTK_CONTAINER(target.container())));
        bool empty = children == nullptr;
        if (empty) {
            // A view that fills an empty window drops its old placement before it is packed to
            // expand into the container.
            m_webview->placement() = {};
            gtk_box_pack_start(GTK_BOX(target.container()), widget(), TRUE, TRUE, 0);
        } else {
            gtk_overlay_add_overlay(GTK_OVERLAY(target.overlay()), widget());
        }
        place();
        // The label is updated only after the widget has moved, so it always names the window that
        // now holds the view.
        m_webview->set_window_label(target.label());
        // A newly added GTK widget starts hidden, so it is shown here when the window is already
        // visible. In a hidden window it waits for the window's own show.
        if (gtk_widget_get_visible(GTK_WIDGET(target.gtk_window())))
            gtk_widget_show(widget());
    }

    static void cleared(GObject* manager, GAsyncResult* result, gpointer data) noexcept {
        // Takes ownership of the Finished allocated in clear_browsing_data, so it is freed on both
        // the success path and the error path.
        std::unique_ptr<Finished> finished(static_cast<Finished*>(data));
        GErrorSlot error;
        if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result,
                                                     error.out()))
            (*finished)(Status());
        else
            (*finished)(
                Error{std::string("the browsing data cannot be cleared: ") + error.message()});
    }

    Application& m_application;
    std::shared_ptr<WebView> m_webview;
};

} // namespace

// Each call builds a new operations object around the given web view.
std::shared_ptr<WebViewOperations> webview_on_screen(Application& application,
                                                     std::shared_ptr<WebView> webview) {
    return std::make_shared<WebViewOnScreen>(application, std::move(webview));
}

} // namespace veyra
