/*
 * Turns a WindowDefinition into a live toolkit window holding its first web view, or adds a
 * further web view to a window that exists. build_window checks the label, then prepare_webview
 * does everything that can fail before any widget exists; only then is the GTK window made, given
 * its attributes and listed in the application, and create_webview adds the view. A web view
 * failure closes the window it had just listed. build_webview takes the same path with a
 * placement, so its view goes into the window's overlay instead of the box. The families hear of a
 * new window or web view only after all of this has succeeded.
 */
#include "shell/gtk/window_builder.h"

#include "shell/core/data_directory.h"
#include "shell/core/label.h"
#include "shell/core/scheme_names.h"
#include "shell/core/script_template.h"
#include "shell/core/shell_scripts.h"
#include "shell/core/start_address.h"
#include "shell/core/web_process_sandbox.h"
#include "shell/gtk/application.h"
#include "shell/gtk/gdk_color.h"
#include "shell/gtk/page_recovery.h"
#include "shell/gtk/pixbuf.h"
#include "shell/gtk/uri_schemes.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"

namespace veyra {
namespace {

// Windows and web views share one set of labels here, so a label used by either kind is refused;
// the first failing check picks the message.
Status check_label(Application& application, const std::string& label) {
    if (!is_valid_label(label))
        return Error{std::string(invalid_label_message)};
    if (application.windows().contains(label))
        return Error{"a window with label `" + label + "` already exists"};
    if (application.webviews().contains(label))
        return Error{"a webview with label `" + label + "` already exists"};
    return {};
}

// The toolkit window with what only its creation decides: its first size,
// the events it reports, its visual, and the box its web views go in.
GtkWidget* create_toolkit_window(Application& application, const WindowAttributes& attributes,
                                 GtkWidget** container) {
    // A null result becomes "failed to create window" in build_window.
    GtkWidget* widget = gtk_application_window_new(application.main_loop().toolkit_application());
    if (!widget)
        return nullptr;
    GtkWindow* window = GTK_WINDOW(widget);
    // This is only the default size, truncated from doubles: an inner width of 800.7 gives 800.
    gtk_window_set_default_size(window, static_cast<int>(attributes.inner_width),
                                static_cast<int>(attributes.inner_height));
    gtk_widget_add_events(widget, GDK_STRUCTURE_MASK | GDK_FOCUS_CHANGE_MASK);
    // Transparency needs an RGBA visual, taken only when the screen has one, and an app-paintable
    // widget, so that GTK does not paint its own background over it.
    if (attributes.transparent) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
            gtk_widget_set_visual(widget, visual);
        gtk_widget_set_app_paintable(widget, TRUE);
    }
    gtk_window_set_focus_on_map(window, attributes.focused);
    *container = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), *container);
    return widget;
}

// Gives the window the definition's attributes through the operations its
// commands use, in the shell's order.
void apply_attributes(Window& window, const WindowDefinition& definition,
                      std::optional<Theme> theme) {
    const WindowAttributes& attributes = definition.window;
    // Truncates each optional pair to whole pixels, e.g. (320.9, 240.2) becomes (320, 240); an
    // empty bound stays empty, so set_size_bounds leaves out that hint.
    auto whole = [](const std::optional<std::pair<double, double>>& size) -> Window::SizeBound {
        if (!size)
            return std::nullopt;
        return std::pair{static_cast<int>(size->first), static_cast<int>(size->second)};
    };
    window.set_resizable(attributes.resizable);
    window.set_closable(attributes.closable);
    // Without either bound the toolkit's size hints are left untouched.
    if (attributes.min_inner_size || attributes.max_inner_size)
        window.set_size_bounds(whole(attributes.min_inner_size), whole(attributes.max_inner_size));
    if (attributes.position)
        window.move_to(static_cast<int>(attributes.position->first),
                       static_cast<int>(attributes.position->second));
    window.set_title(attributes.title);
    if (attributes.fullscreen)
        window.set_fullscreen(true);
    if (attributes.maximized)
        window.set_maximized(true);
    window.set_skip_taskbar(attributes.skip_taskbar);
    window.set_focusable(attributes.focusable);
    // A window defined as hidden is never shown here; showing comes after the size, position,
    // title and window state, and before decorations and stacking.
    if (attributes.visible)
        window.show();
    window.set_decorated(attributes.decorations);
    window.set_always_on_top(attributes.always_on_top);
    window.set_always_on_bottom(attributes.always_on_bottom);
    if (attributes.visible_on_all_workspaces)
        window.set_visible_on_all_workspaces(true);
    // The window's decorations follow its theme when it is known.
    if (theme)
        apply_toolkit_theme(*theme);
    // An icon that pixbuf_from_rgba cannot convert is skipped without an error.
    if (definition.icon)
        if (auto icon = pixbuf_from_rgba(*definition.icon))
            window.set_icon(icon.get());
    if (definition.window_background_color)
        window.set_background_color(definition.window_background_color);
    // The widget is realized early only when a flag is false; with both true the window manager's
    // functions are left as they are.
    if (!attributes.minimizable || !attributes.maximizable) {
        // The window manager's functions belong to the toolkit window's own
        // window, which realizing makes.
        gtk_widget_realize(GTK_WIDGET(window.gtk_window()));
        window.set_minimizable(attributes.minimizable);
        window.set_maximizable(attributes.maximizable);
    }
}

// WebGL, WebAudio and the page cache are always on, while JavaScript is only ever switched off, so
// otherwise the engine's default stands.
void apply_settings(WebKitWebView* view, const WebViewOptions& options) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_webgl(settings, TRUE);
    webkit_settings_set_enable_webaudio(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings,
                                                                options.back_forward_gestures);
    webkit_settings_set_javascript_can_access_clipboard(settings, options.clipboard_access);
    webkit_settings_set_enable_page_cache(settings, TRUE);
    if (options.user_agent)
        webkit_settings_set_user_agent(settings, options.user_agent->c_str());
    webkit_settings_set_enable_developer_extras(settings, options.developer_tools);
    if (options.scripting_disabled)
        webkit_settings_set_enable_javascript(settings, FALSE);
    if (auto* input_method = webkit_web_view_get_input_method_context(view))
        webkit_input_method_context_set_enable_preedit(input_method, FALSE);
}

// Every script runs at document start; top_frame_only chooses between the top frame and all
// frames. The bridge is added first, for the top frame only, so it is in place before any script
// from the definition.
void install_scripts(WebKitUserContentManager* manager, const std::vector<PageScript>& scripts) {
    auto add = [manager](const std::string& source, bool top_frame_only) {
        WebKitUserScriptPtr script(
            webkit_user_script_new(source.c_str(),
                                   top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                  : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(manager, script.get());
    };
    // The message-handler bridge: the one script that the web-view layer
    // itself installs, before every other.
    add(one_line(shell_scripts::message_handler_bridge()), true);
    for (const auto& script : scripts)
        add(script.source, script.top_frame_only);
}

void load_first_page(WebKitWebView* view, const WebViewOptions& options,
                     const std::optional<std::string>& url) {
    // A URL with extra headers goes out as a request that carries them, a URL without headers is
    // loaded directly, and with no URL the inline HTML is loaded with no base URI; with neither,
    // nothing loads.
    if (url && !options.first_load_headers.empty()) {
        auto request = adopt_gobject(webkit_uri_request_new(url->c_str()));
        SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request.get());
        for (const auto& [name, value] : options.first_load_headers)
            if (headers)
                soup_message_headers_append(headers, name.c_str(), value.c_str());
        webkit_web_view_load_request(view, request.get());
    } else if (url) {
        webkit_web_view_load_uri(view, url->c_str());
    } else if (options.html) {
        webkit_web_view_load_html(view, options.html->c_str(), nullptr);
    }
}

// What a web view needs before anything of the toolkit is made; every
// failure here leaves nothing behind.
struct PreparedWebView {
    std::string label;
    std::optional<std::string> start_url;
    // Stays "null" unless a start URL is resolved.
    WindowOrigin origin{"null"};
    std::vector<PageScript> scripts;
    WebViewOptions options;
    NavigationHandler navigation_handler;
    // What the recovery pages show of the application.
    std::string window_title;
    RgbaImage icon;
};

// Steps run in this order: resolve the start URL and origin, build the page scripts, choose the
// data directory, then move the options and navigation handler out of definition. After it
// returns, definition.webview and definition.navigation_handler are moved-from.
Result<PreparedWebView> prepare_webview(Application& application, const std::string& window_label,
                                        WindowDefinition& definition) {
    PreparedWebView prepared;
    prepared.label = definition.label;
    if (definition.address) {
        VEYRA_ASSIGN_OR_RETURN(resolved, resolve_start_address(*definition.address));
        prepared.start_url = resolved;
    }
    // Local answers name this origin as the one allowed to read them.
    if (prepared.start_url)
        prepared.origin = window_origin(*prepared.start_url);

    VEYRA_ASSIGN_OR_RETURN(
        scripts, application.page_scripts(window_label, definition.label, definition.webview));
    prepared.scripts = std::move(scripts);

    WebViewOptions& options = definition.webview;
    // A data directory is chosen only when none was given and browsing is not private; when
    // web_data_directory gives none, the options keep none. The directory must be made private and
    // pass the sandbox check, and either error text becomes the failure.
    if (!options.data_directory && !options.private_browsing) {
        auto directory =
            web_data_directory(application.context().settings.identifier, process_environment());
        if (directory) {
            if (auto error = ensure_private_directory(*directory))
                return Error{*error};
            if (auto error = sandbox_data_path_problem(*directory))
                return Error{*error};
            options.data_directory = *directory;
        }
    }
    prepared.options = std::move(options);
    prepared.navigation_handler = std::move(definition.navigation_handler);
    prepared.window_title = definition.window.title;
    // A window without its own icon shows the application's default one.
    prepared.icon = definition.icon
                        ? *definition.icon
                        : application.context().default_window_icon.value_or(RgbaImage{});
    return prepared;
}

// Puts a web view into its window: the first fills the container; one with a
// placement sits above the container at its position and size.
void place_webview(Window& window, GtkWidget* view, const WebViewPlacement* placement) {
    if (!placement) {
        // Packed with expand and fill, so the first view takes the whole box.
        gtk_box_pack_start(GTK_BOX(window.container()), view, TRUE, TRUE, 0);
        return;
    }
    gtk_overlay_add_overlay(GTK_OVERLAY(window.overlay()), view);
    apply_webview_placement(view, *placement);
}

Result<std::shared_ptr<WebView>> create_webview(Application& application, Window& window,
                                                PreparedWebView prepared,
                                                const WebViewPlacement* placement) {
    const WebViewOptions& options = prepared.options;
    // The data directory, the private flag and the label pick the web context, which later views
    // may share.
    auto context = application.web_contexts().select(options.data_directory,
                                                     options.private_browsing, prepared.label);
    // The proxy is set on the context's website data manager, so it applies to every view that
    // uses that context.
    if (options.proxy_address) {
        WebKitNetworkProxySettingsPtr proxy(
            webkit_network_proxy_settings_new(options.proxy_address->c_str(), nullptr));
        webkit_website_data_manager_set_network_proxy_settings(
            webkit_web_context_get_website_data_manager(context->context.get()),
            WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy.get());
    }

    auto manager = adopt_gobject(webkit_user_content_manager_new());
    auto policies = adopt_gobject(webkit_website_policies_new_with_policies(
        "autoplay", options.media_autoplay ? WEBKIT_AUTOPLAY_ALLOW : WEBKIT_AUTOPLAY_DENY,
        nullptr));
    // The context, content manager, automation flag and policies are passed at construction
    // because they are construct-only properties of the web view.
    auto* created = static_cast<WebKitWebView*>(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context->context.get(), "user-content-manager",
        manager.get(), "is-controlled-by-automation", context->automation ? TRUE : FALSE,
        "website-policies", policies.get(), nullptr));
    if (!created)
        return Error{"failed to create webview: the web engine made no view"};
    auto view = retain_gobject(created);
    WebKitWebView* web_view = view.get();

    // Transparency wins over a background color; with neither, the engine's background stays.
    if (options.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(web_view, &clear);
    } else if (options.background_color) {
        GdkRGBA color = gdk_color_of(*options.background_color);
        webkit_web_view_set_background_color(web_view, &color);
    }
    apply_settings(web_view, options);

    auto webview = std::make_shared<WebView>(application, prepared.label, window.label(), web_view,
                                             context, std::move(prepared.navigation_handler));
    webview->set_window_origin(std::move(prepared.origin));
    if (placement)
        webview->placement() = *placement;
    webview->connect_signals(options.drag_drop_handling, options.focus);
    attach_page_recovery(web_view, prepared.label, prepared.start_url, prepared.window_title,
                         prepared.icon);
    // The message handler must be registered before the view is placed, gets its scripts or is
    // listed in application.webviews().
    if (!webkit_user_content_manager_register_script_message_handler(manager.get(),
                                                                     message_handler_name.data()))
        return Error{"failed to create webview: the message handler \"" +
                     std::string(message_handler_name) + "\" could not be registered"};
    WebContextStore::set_automation_view(*context, web_view);

    place_webview(window, GTK_WIDGET(web_view), placement);
    install_scripts(manager.get(), prepared.scripts);
    application.webviews().insert(prepared.label, webview);

    // The first web view of a context brings the scheme handlers; later ones
    // share them.
    for (auto& [name, handler] : application.uri_schemes())
        register_uri_scheme(*context, name, std::move(handler));

    // Loading comes last, after the scripts are installed and the schemes registered, so the first
    // document already has the bridge and can reach the local scheme.
    load_first_page(web_view, options, prepared.start_url);
    // A view added to a hidden window stays hidden until the window is shown with all its
    // children.
    if (gtk_widget_get_visible(GTK_WIDGET(window.gtk_window())))
        gtk_widget_show(GTK_WIDGET(web_view));
    if (options.focus)
        gtk_widget_grab_focus(GTK_WIDGET(web_view));
    return webview;
}

} // namespace

void apply_webview_placement(GtkWidget* view, const WebViewPlacement& placement) {
    if (GTK_IS_OVERLAY(gtk_widget_get_parent(view))) {
        // Above the container the overlay asks the window where the web view
        // goes (Window::overlay), so its size is exactly the placement's;
        // what it had in a container does not apply there.
        gtk_widget_set_halign(view, GTK_ALIGN_FILL);
        gtk_widget_set_valign(view, GTK_ALIGN_FILL);
        gtk_widget_set_margin_start(view, 0);
        gtk_widget_set_margin_top(view, 0);
        gtk_widget_set_size_request(view, -1, -1);
        gtk_widget_queue_resize(view);
        return;
    }
    // In the container a web view fills its place unless it has a size; a
    // position moves it inside that place.
    gtk_widget_set_halign(view, placement.width ? GTK_ALIGN_START : GTK_ALIGN_FILL);
    gtk_widget_set_valign(view, placement.height ? GTK_ALIGN_START : GTK_ALIGN_FILL);
    // The position becomes margins, truncated: x 40, y 20, width 300 gives a start-aligned view
    // 300 wide with 40 px left and 20 px top; with no width it fills what lies past the margin.
    gtk_widget_set_margin_start(view, static_cast<int>(placement.x));
    gtk_widget_set_margin_top(view, static_cast<int>(placement.y));
    gtk_widget_set_size_request(view, placement.width ? static_cast<int>(*placement.width) : -1,
                                placement.height ? static_cast<int>(*placement.height) : -1);
}

Result<std::shared_ptr<Window>> build_window(Application& application,
                                             WindowDefinition definition) {
    VEYRA_RETURN_IF_ERROR(check_label(application, definition.label));
    std::string label = definition.label;
    VEYRA_ASSIGN_OR_RETURN(prepared, prepare_webview(application, label, definition));
    // prepared already holds its own copy of the icon; the definition gets the default too, so
    // that apply_attributes sets it on the window.
    if (!definition.icon)
        definition.icon = application.context().default_window_icon;

    GtkWidget* container = nullptr;
    // Its own theme, else the application's, else the desktop's when it can
    // be read.
    std::optional<Theme> theme = definition.theme ? definition.theme : application.app_theme();
    if (!theme)
        theme = application.read_desktop_theme();
    GtkWidget* toolkit_window = create_toolkit_window(application, definition.window, &container);
    if (!toolkit_window)
        return Error{"failed to create window"};
    // Window gets only the definition's own theme, while the shown theme is the resolved one, or
    // light when none could be read.
    auto window = std::make_shared<Window>(application, label, GTK_WINDOW(toolkit_window),
                                           container, definition.theme);
    apply_attributes(*window, definition, theme);
    window->set_shown_theme(theme.value_or(Theme::light));
    window->connect_signals();
    // The window is listed before its web view exists, which is why a web view failure has to
    // close it.
    application.windows().insert(label, window);

    auto webview = create_webview(application, *window, std::move(prepared), nullptr);
    if (!webview) {
        window->close();
        return webview.error();
    }

    // Each family is told of both the window and its web view, and only after both exist.
    for (auto& family : application.families().snapshot()) {
        family->window_created(label);
        family->webview_created(label);
    }
    return window;
}

Result<std::shared_ptr<WebView>> build_webview(Application& application, Window& window,
                                               WindowDefinition definition,
                                               const WebViewPlacement& placement) {
    if (!is_valid_label(definition.label))
        return Error{std::string(invalid_label_message)};
    // Unlike check_label, only web view labels are checked here, so a web view may take a label
    // that a window already uses.
    if (application.webviews().contains(definition.label))
        return Error{"a webview with label `" + definition.label + "` already exists"};
    VEYRA_ASSIGN_OR_RETURN(prepared, prepare_webview(application, window.label(), definition));
    // The recovery pages take the window's current title, not the one in the definition.
    const char* title = gtk_window_get_title(window.gtk_window());
    prepared.window_title = title ? title : "";
    std::string label = prepared.label;
    VEYRA_ASSIGN_OR_RETURN(webview,
                           create_webview(application, window, std::move(prepared), &placement));
    for (auto& family : application.families().snapshot())
        family->webview_created(label);
    return webview;
}

WindowDefinition definition_from_config(const WindowConfig& config) {
    WindowDefinition definition;
    definition.label = config.label;
    bool absolute = config.url.find("://") != std::string::npos;
    definition.address = StartAddress{
        absolute ? StartAddress::Kind::external : StartAddress::Kind::internal, config.url};
    definition.window = config.attributes;
    return definition;
}

} // namespace veyra
