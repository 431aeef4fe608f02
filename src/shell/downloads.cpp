/*
 * Decides whether a download that starts in the web context may go ahead, where it is saved, and
 * how its outcome is reported. A start signal is checked against the page and the policy; a
 * refused download is cancelled and noted at once, while an accepted one is counted and gets
 * handlers for its later signals. Its destination comes from a fixed folder or from a save dialog
 * that answers later. A failure is stored on the download itself and reported by the finish
 * handler, which also lowers the count.
 */
#include "shell/downloads.hpp"

#include "shell/web_policy.hpp"

namespace corvello::shell {

namespace {

constexpr const char* kFailureKey = "corvello-download-failure";

// Where the save dialog opens: the user's Downloads folder, else home.
std::string downloads_folder() {
    // GLib may return null when no such folder is configured, and a configured one may not exist
    // on disk, so both are checked before it is used.
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (dir && g_file_test(dir, G_FILE_TEST_IS_DIR)) return dir;
    return g_get_home_dir();
}

// Carries the state from ask_destination to on_chosen, which drops the reference and deletes the
// struct whatever the answer.
struct PendingSave {
    Downloads* owner;
    WebKitDownload* download;  // a reference of our own until the dialog answers
};

}  // namespace

Downloads::Downloads(WebKitWebContext* context, WebKitWebView* page, GtkWindow* parent,
                     std::optional<std::string> folder, std::function<void(Json)> note)
    : page_(page), parent_(parent), folder_(std::move(folder)), note_(std::move(note)) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_started), this);
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* d = static_cast<Downloads*>(self);
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* source = request ? webkit_uri_request_get_uri(request) : nullptr;
    const char* page = webkit_web_view_get_uri(d->page_);
    // A download begun by another view, or by none, is refused even if its address would pass the
    // policy.
    const bool from_page = webkit_download_get_web_view(download) == d->page_;
    if (!from_page || !allows_download(page ? page : "", source ? source : "")) {
        webkit_download_cancel(download);
        d->note_(Json{{"event", "download-refused"}, {"uri", source ? source : ""}});
        // Returning before the handlers are connected keeps a refused download out of active_ and
        // limits it to this one note.
        return;
    }
    ++d->active_;
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), d);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), d);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), d);
}

gboolean Downloads::on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self) {
    auto* d = static_cast<Downloads*>(self);
    // The suggested name is passed through safe_file_name before either branch uses it; null
    // counts as empty.
    const std::string name = safe_file_name(suggested ? suggested : "");
    if (d->folder_) {
        gchar* path = g_build_filename(d->folder_->c_str(), name.c_str(), nullptr);
        webkit_download_set_destination(download, path);
        g_free(path);
    } else {
        d->ask_destination(download, name);  // answers later; the download waits
    }
    // TRUE marks the signal as handled, also when the dialog has yet to supply the destination.
    return TRUE;
}

void Downloads::ask_destination(WebKitDownload* download, const std::string& name) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new("Save File", parent_, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                               "_Save", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    const std::string folder = downloads_folder();
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto* pending = new PendingSave{this, WEBKIT_DOWNLOAD(g_object_ref(download))};
    g_signal_connect(dialog, "response", G_CALLBACK(on_chosen), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    note_(Json{{"event", "save-dialog"}, {"folder", folder}, {"name", name}});
}

void Downloads::on_chosen(GtkNativeDialog* dialog, gint response, gpointer pending) {
    auto* p = static_cast<PendingSave*>(pending);
    // Any response other than accept, or an accepted choice without a local path, leaves this null
    // and cancels the download.
    gchar* path = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
    if (path) {
        webkit_download_set_allow_overwrite(p->download, TRUE);  // the dialog has asked about replacing
        webkit_download_set_destination(p->download, path);
        g_free(path);
    } else {
        webkit_download_cancel(p->download);
    }
    g_object_unref(p->download);
    delete p;
    g_object_unref(dialog);
}

void Downloads::on_failed(WebKitDownload* download, GError* error, gpointer) {
    // Told once it has finished, so that the count of running downloads is right.
    const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    auto* failure = new Json{{"event", cancelled ? "download-cancelled" : "download-failed"},
                             {"error", error ? error->message : ""}};
    // The download owns the stored object and frees it through this deleter, so on_finished only
    // reads it.
    g_object_set_data_full(G_OBJECT(download), kFailureKey, failure,
                           [](gpointer p) { delete static_cast<Json*>(p); });
}

void Downloads::on_finished(WebKitDownload* download, gpointer self) {
    auto* d = static_cast<Downloads*>(self);
    g_signal_handlers_disconnect_by_data(download, d);
    // Lowered before note_ runs: with one download active, the callback already finds 0.
    --d->active_;
    // WebKit emits "finished" after "failed" too, so the stored object is what tells a failure or
    // cancellation from a saved file.
    if (auto* failure = static_cast<Json*>(g_object_get_data(G_OBJECT(download), kFailureKey))) {
        d->note_(*failure);
        return;
    }
    const char* destination = webkit_download_get_destination(download);
    d->note_(Json{{"event", "download-saved"}, {"path", destination ? destination : ""}});
}

}  // namespace corvello::shell
