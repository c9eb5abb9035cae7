/*
 * Builds the table of the web view commands on GTK. Each entry is wrapped by shell_command, so it
 * runs on the main thread. Most entries are built with on_webview or with_value, which read the
 * label, then an optional value argument, then find the web view before acting. Positions and
 * sizes travel in physical pixels. Answers multiply logical bounds by the widget's scale factor,
 * and setters convert with that factor before storing into the web view's placement, which place()
 * then applies to the widget.
 */
#include "access/gtk/shell_commands.h"

#include "access/core/window_values.h"
#include "access/gtk/shell_command.h"
#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"
#include "shell/gtk/window_builder.h"

#include <webkit2/webkit2.h>

namespace veyra {
namespace {

using nlohmann::json;
using WebViewQuery = std::function<Result<json>(WebView&)>;

GtkWidget* widget_of(WebView& webview) {
    return GTK_WIDGET(webview.view());
}
int scale_of(WebView& webview) {
    // GTK's scale factor is a whole number per widget, taken from the monitor the widget is shown
    // on.
    return gtk_widget_get_scale_factor(widget_of(webview));
}

ShellHandler on_webview(WebViewQuery query) {
    return on_target<WebView>(std::move(query));
}

template <typename Value>
ShellHandler with_value(ValueReader<Value> read,
                        std::function<Result<json>(WebView&, Value&)> apply) {
    return on_target_value<WebView, Value>(std::move(read), std::move(apply));
}

// The web view's allocation in its window, in logical pixels; before the
// first layout, where it was placed.
GdkRectangle bounds_of(WebView& webview) {
    GtkWidget* widget = widget_of(webview);
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    int x = 0, y = 0;
    // Coordinates are translated only once the widget is realized inside a toplevel GtkWindow.
    if (gtk_widget_get_realized(widget) && GTK_IS_WINDOW(toplevel) &&
        gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y))
        return {x, y, allocation.width, allocation.height};
    // Before that, the stored placement is used, with the current allocation filling any unset
    // width or height. A placement at 10,20 with no size and an 800 by 600 allocation gives {10,
    // 20, 800, 600}.
    const WebViewPlacement& placement = webview.placement();
    return {static_cast<int>(placement.x), static_cast<int>(placement.y),
            static_cast<int>(placement.width.value_or(allocation.width)),
            static_cast<int>(placement.height.value_or(allocation.height))};
}

void place(WebView& webview) {
    apply_webview_placement(widget_of(webview), webview.placement());
}

// Moves a web view's widget into another window: into its container when the
// container holds no web view, otherwise above it at the web view's placement.
void move_to_window(WebView& webview, Window& target) {
    GtkWidget* widget = widget_of(webview);
    // The extra reference keeps the widget alive between its removal from the old parent and its
    // addition to the new one; removal alone could drop the last reference and destroy it.
    auto keep = retain_gobject(widget);
    if (GtkWidget* parent = gtk_widget_get_parent(widget))
        gtk_container_remove(GTK_CONTAINER(parent), widget);
    GList* children = gtk_container_get_children(GTK_CONTAINER(target.container()));
    // A container without children means the target window has no web view yet.
    bool empty = children == nullptr;
    g_list_free(children);
    if (empty) {
        // This web view then fills the box, so its old position and size are cleared first.
        webview.placement() = {};
        gtk_box_pack_start(GTK_BOX(target.container()), widget, TRUE, TRUE, 0);
        place(webview);
    } else {
        // Otherwise the web view is layered on the overlay, where place() positions it by its kept
        // placement.
        gtk_overlay_add_overlay(GTK_OVERLAY(target.overlay()), widget);
        place(webview);
    }
    // The label is updated after the move, so window_label() from here on names the new window.
    webview.set_window_label(target.label());
    // A web view moved into a hidden window stays unshown until that window is shown.
    if (gtk_widget_get_visible(GTK_WIDGET(target.gtk_window())))
        gtk_widget_show(widget);
}

void cleared(GObject* manager, GAsyncResult* result, gpointer data) noexcept {
    // The responder was allocated on the heap for this callback; the unique_ptr frees it whichever
    // answer is sent.
    std::unique_ptr<Responder> responder(static_cast<Responder*>(data));
    GErrorSlot error;
    if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result,
                                                 error.out()))
        responder->respond(Outcome::ok_json(nullptr));
    else
        responder->reject(std::string("the browsing data cannot be cleared: ") + error.message());
}

} // namespace

ShellCommands webview_commands(Application& application) {
    ShellCommands table;
    auto add = [&](std::string_view name, ShellHandler handler) {
        table.push_back(shell_command(application, name, std::move(handler)));
    };

    add("create_webview", [](ShellCall& call) {
        auto window_label = call.arguments().optional<std::string>("windowLabel");
        if (!window_label)
            return call.answer(window_label.error());
        auto options = read_webview_options(call.arguments(), "options");
        if (!options)
            return call.answer(options.error());
        // Options are read before the window is resolved, so an options error comes before "window
        // not found". An absent or empty windowLabel means the sender's own window.
        std::string label = *window_label ? **window_label : "";
        if (label.empty()) {
            auto sender = call.window_label();
            if (!sender)
                return call.answer(sender.error());
            label = *sender;
        }
        auto window = call.find_window(label);
        if (!window)
            return call.answer(window.error());
        auto built = build_webview(call.application(), **window, std::move(options->definition),
                                   options->placement);
        if (!built)
            return call.answer(built.error());
        call.answer(json());
    });
    add("create_webview_window", create_window);
    add("get_all_webviews", [](ShellCall& call) {
        json webviews = json::array();
        for (auto& webview : call.application().webviews().snapshot())
            webviews.push_back(
                {{"label", webview->label()}, {"windowLabel", webview->window_label()}});
        call.answer(webviews);
    });
    add("webview_close", on_webview([](WebView& webview) -> Result<json> {
            // Destroying the widget is what closes the web view; the answer is JSON null.
            gtk_widget_destroy(widget_of(webview));
            return json();
        }));
    add("webview_hide", on_webview([](WebView& webview) -> Result<json> {
            // Showing the whole window again leaves it hidden.
            gtk_widget_set_no_show_all(widget_of(webview), TRUE);
            gtk_widget_hide(widget_of(webview));
            return json();
        }));
    add("webview_show", on_webview([](WebView& webview) -> Result<json> {
            // no_show_all is cleared first, so later shows of the whole window include this web
            // view again.
            gtk_widget_set_no_show_all(widget_of(webview), FALSE);
            gtk_widget_show(widget_of(webview));
            return json();
        }));
    add("webview_position", on_webview([](WebView& webview) -> Result<json> {
            GdkRectangle bounds = bounds_of(webview);
            int scale = scale_of(webview);
            // Logical bounds are scaled to physical pixels: with scale 2, a web view at 100,50
            // answers 200,100.
            return position_json(bounds.x * scale, bounds.y * scale);
        }));
    add("webview_size", on_webview([](WebView& webview) -> Result<json> {
            GdkRectangle bounds = bounds_of(webview);
            int scale = scale_of(webview);
            return size_json(bounds.width * scale, bounds.height * scale);
        }));
    add("set_webview_position",
        with_value<PositionValue>(read_position, [](WebView& webview, PositionValue& position) {
            // The sent position is converted with the widget's scale factor into the logical
            // pixels that the placement holds.
            auto [x, y] = position.logical(scale_of(webview));
            webview.placement().x = x;
            webview.placement().y = y;
            place(webview);
            return Result<json>(nullptr);
        }));
    add("set_webview_size", with_value<SizeValue>(read_size, [](WebView& webview, SizeValue& size) {
            // As with the position, the sent size is converted with the scale factor before it is
            // stored.
            auto [width, height] = size.logical(scale_of(webview));
            webview.placement().width = width;
            webview.placement().height = height;
            place(webview);
            return Result<json>(nullptr);
        }));
    // A web view that resizes with its window fills it from its position; one
    // that does not keeps the size it has now.
    add("set_webview_auto_resize",
        with_value<bool>([](const CommandArguments& arguments,
                            std::string_view name) { return arguments.required<bool>(name); },
                         [](WebView& webview, bool& on) {
                             // With on false and bounds of 640 by 480, the placement stores 640
                             // and 480; with on true both sizes are cleared.
                             GdkRectangle bounds = bounds_of(webview);
                             webview.placement().width =
                                 on ? std::nullopt : std::optional<double>(bounds.width);
                             webview.placement().height =
                                 on ? std::nullopt : std::optional<double>(bounds.height);
                             place(webview);
                             return Result<json>(nullptr);
                         }));
    add("set_webview_focus", on_webview([](WebView& webview) -> Result<json> {
            // Focus moves to the web view widget only; the window itself is not raised.
            gtk_widget_grab_focus(widget_of(webview));
            return json();
        }));
    add("set_webview_zoom",
        with_value<double>(
            [](const CommandArguments& arguments, std::string_view name) -> Result<double> {
                auto level = arguments.required<double>(name);
                // Written as !(level > 0) so that NaN is rejected as well as zero and negative
                // levels.
                if (level && !(*level > 0))
                    return arguments.fail(name, "a zoom level is a number above 0");
                return level;
            },
            [](WebView& webview, double& level) {
                // The level is applied as given, with no upper bound.
                webkit_web_view_set_zoom_level(webview.view(), level);
                return Result<json>(nullptr);
            }));
    add("set_webview_background_color",
        with_value<std::optional<RgbaColor>>(
            read_optional_color, [](WebView& webview, std::optional<RgbaColor>& color) {
                // Without a color the background is opaque white. Each 0 to 255 channel is scaled
                // to GDK's 0.0 to 1.0 range, so 128 becomes about 0.502.
                RgbaColor chosen = color.value_or(RgbaColor{255, 255, 255, 255});
                GdkRGBA rgba{chosen.red / 255.0, chosen.green / 255.0, chosen.blue / 255.0,
                             chosen.alpha / 255.0};
                webkit_web_view_set_background_color(webview.view(), &rgba);
                return Result<json>(nullptr);
            }));
    add("clear_all_browsing_data",
        on_target<WebView, NoValue>(read_nothing, [](ShellCall& call, WebView& webview, NoValue&) {
            WebKitWebsiteDataManager* manager =
                webkit_web_view_get_website_data_manager(webview.view());
            // The handler itself sends no answer: the responder is moved to the heap for
            // cleared(), which answers when the data manager finishes. A timespan of 0 removes
            // data of every age.
            webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, cleared,
                                              new Responder(call.take_responder()));
        }));
    add("print", on_webview([&application](WebView& webview) -> Result<json> {
            // The print dialog is modal: it opens after the answer has gone.
            auto view = retain_gobject(webview.view());
            // Retaining the view keeps it valid for the posted task, even if the web view closes
            // before that task runs.
            application.main_loop().post([view] {
                auto operation = adopt_gobject(webkit_print_operation_new(view.get()));
                GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view.get()));
                // When the web view has no toplevel GtkWindow, the dialog opens without a parent.
                webkit_print_operation_run_dialog(
                    operation.get(), GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
            });
            return json();
        }));
    add("reparent", on_target<WebView, std::string>(
                        [](const CommandArguments& arguments, std::string_view) {
                            // This reader ignores the name it is given and reads "window", so this
                            // command takes its target window there instead of in "value".
                            return arguments.required<std::string>("window");
                        },
                        [](ShellCall& call, WebView& webview, std::string& window_label) {
                            auto target = call.find_window(window_label);
                            if (!target)
                                return call.answer(target.error());
                            // When the web view is already in that window nothing is moved, and
                            // the answer is still null.
                            if (webview.window_label() != window_label)
                                move_to_window(webview, **target);
                            call.answer(json());
                        }));
    return table;
}

} // namespace veyra
