#pragma once
// The window's side of one program per data folder: the program that holds
// the folder answers later starts of that folder by coming to the front,
// through the application's uniqueness on the session bus (GtkApplication,
// a name made from the configured identifier and the folder,
// application_id.hpp).
#include <gtk/gtk.h>

#include <string>

namespace corvello::shell {

// Registers the name and brings `window` to the front whenever a later start
// activates it. Does nothing without a session bus, or when another program
// already owns the name.
void answer_later_starts(const std::string& identifier, GtkWindow* window);

}  // namespace corvello::shell
