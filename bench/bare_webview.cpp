// The baseline of the start-up benchmark: a bare WebKitGTK window of the same
// size showing an empty page. Prints "first-frame <ms>" once the page has
// drawn its first frame, then runs until it is ended.
//   corvello_bare_webview [--no-compositing]   (without GPU compositing)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr const char* kFirstFrame = R"js(
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
return `${performance.now()} ${performance.timeOrigin}`;
)js";

void on_frame(GObject* view, GAsyncResult* result, gpointer) {
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    char* text = value ? jsc_value_to_string(value) : g_strdup("?");
    std::printf("first-frame %s\n", text);
    std::fflush(stdout);
    g_free(text);
    if (value) g_object_unref(value);
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    webkit_web_view_call_async_javascript_function(view, kFirstFrame, -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_frame, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) return 101;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_maximize(GTK_WINDOW(window));
    GtkWidget* view = webkit_web_view_new();
    if (argc > 1 && g_str_equal(argv[1], "--no-compositing"))
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>", "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
