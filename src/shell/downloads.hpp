#pragma once
// Downloads of the native window: the application's page saves text it
// built (CSV exports) through an object or data address with a download
// name. The user picks where in a save dialog that opens in the Downloads
// folder; cancelling it cancels the download. Every other download is
// cancelled as it starts.
#include "record/json_text.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace corvello::shell {

class Downloads {
public:
    // With `folder` set, downloads go there without a dialog (the smoke
    // test's hook). `note` hears what happens, for the self-test.
    Downloads(WebKitWebContext* context, WebKitWebView* page, GtkWindow* parent, std::optional<std::string> folder,
              std::function<void(Json)> note);

    std::size_t active() const { return active_; }

private:
    static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
    static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self);
    static void on_chosen(GtkNativeDialog* dialog, gint response, gpointer pending);
    static void on_failed(WebKitDownload* download, GError* error, gpointer self);
    static void on_finished(WebKitDownload* download, gpointer self);

    void ask_destination(WebKitDownload* download, const std::string& name);

    WebKitWebView* page_;
    GtkWindow* parent_;
    std::optional<std::string> folder_;
    std::function<void(Json)> note_;
    std::size_t active_ = 0;
};

}  // namespace corvello::shell
