#include "shell/print_windows.hpp"

#include "shell/web_policy.hpp"

namespace corvello::shell {

// One print window. The view exists from "create"; its GTK window from
// "ready-to-show", when the size the page asked for is known.
struct PrintWindows::Window {
    PrintWindows* owner;
    WebKitWebView* view = nullptr;
    GtkWindow* window = nullptr;
};

namespace {

std::string text_or(const char* text, std::string_view fallback) {
    return text && *text ? std::string(text) : std::string(fallback);
}

std::string request_uri(WebKitNavigationAction* action) {
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

}  // namespace

PrintWindows::PrintWindows(GtkWindow* parent, WebKitWebView* page, std::string fallback_title, bool record_prints,
                           std::function<void(Json)> note)
    : parent_(parent),
      page_(page),
      fallback_title_(std::move(fallback_title)),
      record_prints_(record_prints),
      note_(std::move(note)) {}

void PrintWindows::refuse(const char* what, WebKitNavigationAction* action) {
    note_(Json{{"event", what}, {"uri", request_uri(action)}});
}

GtkWidget* PrintWindows::create(WebKitNavigationAction* action) {
    const char* opener = webkit_web_view_get_uri(page_);
    if (!allows_popup(opener ? opener : "", request_uri(action))) {
        refuse("window-refused", action);
        return nullptr;
    }
    auto* w = new Window{this};
    // Related to the page: the same web process, so the page can write into
    // it. It runs no script of its own: the page writes, prints and closes it
    // from outside, and the command bridge, which WebKit gives a related view
    // on the page's own user content, stays out of reach of its document.
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, FALSE);
    // Drawn as the main window is: a print window lives for one page.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", page_, "settings", settings,
                                           "user-content-manager", webkit_web_view_get_user_content_manager(page_),
                                           nullptr));
    g_object_unref(settings);
    g_signal_connect(w->view, "ready-to-show", G_CALLBACK(on_ready_to_show), w);
    g_signal_connect(w->view, "notify::title", G_CALLBACK(on_title), w);
    g_signal_connect(w->view, "print", G_CALLBACK(on_print), w);
    g_signal_connect(w->view, "close", G_CALLBACK(on_close), w);
    g_signal_connect(w->view, "decide-policy", G_CALLBACK(on_decide_policy), w);
    g_signal_connect(w->view, "create", G_CALLBACK(on_create), w);
    return GTK_WIDGET(w->view);
}

void PrintWindows::on_ready_to_show(WebKitWebView* view, gpointer window) {
    auto* w = static_cast<Window*>(window);
    PrintWindows* self = w->owner;
    if (w->window) return;
    GdkRectangle asked{0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
    const WindowSize size = popup_size(asked.width, asked.height);

    w->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(w->window, text_or(webkit_web_view_get_title(view), self->fallback_title_).c_str());
    gtk_window_set_transient_for(w->window, self->parent_);
    gtk_window_set_destroy_with_parent(w->window, TRUE);
    gtk_window_set_position(w->window, GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_window_set_default_size(w->window, size.width, size.height);
    gtk_window_set_icon(w->window, gtk_window_get_icon(self->parent_));
    gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(view));
    g_signal_connect(w->window, "destroy", G_CALLBACK(on_destroy), w);
    gtk_widget_show_all(GTK_WIDGET(w->window));
    ++self->open_;
    self->note_(Json{{"event", "window-opened"}, {"width", size.width}, {"height", size.height}});
}

void PrintWindows::on_title(WebKitWebView* view, GParamSpec*, gpointer window) {
    auto* w = static_cast<Window*>(window);
    if (w->window)
        gtk_window_set_title(w->window, text_or(webkit_web_view_get_title(view), w->owner->fallback_title_).c_str());
}

gboolean PrintWindows::on_print(WebKitWebView* view, WebKitPrintOperation*, gpointer window) {
    auto* w = static_cast<Window*>(window);
    PrintWindows* self = w->owner;
    if (!self->record_prints_) return FALSE;  // WebKit shows the print dialog
    int width = 0, height = 0;
    if (w->window) gtk_window_get_size(w->window, &width, &height);
    self->note_(Json{{"event", "print"},
                     {"title", text_or(webkit_web_view_get_title(view), "")},
                     {"windowTitle", w->window ? text_or(gtk_window_get_title(w->window), "") : ""},
                     {"width", width},
                     {"height", height}});
    return TRUE;
}

void PrintWindows::on_close(WebKitWebView* view, gpointer window) {
    auto* w = static_cast<Window*>(window);
    if (w->window) {
        gtk_widget_destroy(GTK_WIDGET(w->window));  // on_destroy lets go of w
        return;
    }
    // Closed before it was shown: nothing holds the view but its floating reference.
    g_signal_handlers_disconnect_by_data(view, w);
    g_object_ref_sink(view);
    g_object_unref(view);
    delete w;
}

gboolean PrintWindows::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer window) {
    auto* w = static_cast<Window*>(window);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    // A print window only ever holds what its opener wrote into it.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && allows_popup_navigation(request_uri(action)))
        return FALSE;
    w->owner->refuse("navigation-refused", action);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* PrintWindows::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer window) {
    static_cast<Window*>(window)->owner->refuse("window-refused", action);
    return nullptr;
}

void PrintWindows::on_destroy(GtkWidget*, gpointer window) {
    auto* w = static_cast<Window*>(window);
    PrintWindows* self = w->owner;
    const std::string title = text_or(gtk_window_get_title(w->window), "");
    g_signal_handlers_disconnect_by_data(w->view, w);
    delete w;
    --self->open_;
    self->note_(Json{{"event", "window-closed"}, {"title", title}});
}

}  // namespace corvello::shell
