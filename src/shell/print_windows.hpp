#pragma once
// The print windows of the native window: the application's page opens a
// blank window of a fixed size, writes a document into it, prints it and
// closes it. Each gets its own GTK window and a web view related to the
// page's. Nothing but a blank window opened by the application's own page
// is created, nothing but that blank page loads into it (in any frame), and
// no script runs in it.
#include "record/json_text.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <functional>
#include <string>

namespace corvello::shell {

class PrintWindows {
public:
    // With `record_prints` a print request is noted instead of showing the
    // print dialog (the smoke test's hook); `note` hears what happens.
    PrintWindows(GtkWindow* parent, WebKitWebView* page, std::string fallback_title, bool record_prints,
                 std::function<void(Json)> note);

    // The page view's "create" handler: a new related view, or nullptr.
    GtkWidget* create(WebKitNavigationAction* action);

    std::size_t open_count() const { return open_; }

private:
    struct Window;
    static void on_ready_to_show(WebKitWebView* view, gpointer window);
    static void on_title(WebKitWebView* view, GParamSpec*, gpointer window);
    static gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer window);
    static void on_close(WebKitWebView* view, gpointer window);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer window);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer window);
    static void on_destroy(GtkWidget*, gpointer window);

    void refuse(const char* what, WebKitNavigationAction* action);

    GtkWindow* parent_;
    WebKitWebView* page_;
    std::string fallback_title_;
    bool record_prints_;
    std::function<void(Json)> note_;
    std::size_t open_ = 0;
};

}  // namespace corvello::shell
