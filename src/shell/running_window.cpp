#include "shell/running_window.hpp"

#include "shell/application_id.hpp"
#include "shell/shell.hpp"

namespace corvello::shell {

namespace {

// The identifier registered on the session bus; nullptr when it cannot be.
GtkApplication* registered(const std::string& identifier) {
    if (!g_application_id_is_valid(identifier.c_str())) return nullptr;
    GtkApplication* app = gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    if (!g_application_register(G_APPLICATION(app), nullptr, nullptr)) {
        g_object_unref(app);
        return nullptr;
    }
    return app;
}

void present(GApplication*, gpointer window) { gtk_window_present(GTK_WINDOW(window)); }

void show_dialog(const std::string& title, const std::string& text) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_CLOSE, "%s",
                                               text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace

void answer_later_starts(const std::string& identifier, GtkWindow* window) {
    GtkApplication* app = registered(identifier);
    if (!app) return;
    if (g_application_get_is_remote(G_APPLICATION(app))) {
        g_object_unref(app);
        return;
    }
    g_signal_connect(app, "activate", G_CALLBACK(present), window);
    // Kept registered for the life of the process.
}

void show_running_window(const AppContext& context, const std::filesystem::path& data_folder,
                         const std::string& text) {
    if (!gtk_init_check(nullptr, nullptr)) return;  // no display: standard error has said it
    GtkApplication* app = registered(application_id(context.config.identity.identifier, data_folder));
    if (app && g_application_get_is_remote(G_APPLICATION(app))) {
        g_application_activate(G_APPLICATION(app));
        if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app)))
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        return;  // not finalized: a registered application warns then, and the process ends next
    }
    if (app) g_object_unref(app);
    show_dialog(context.config.identity.product_name, text);
}

}  // namespace corvello::shell
