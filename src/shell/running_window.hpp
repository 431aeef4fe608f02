#pragma once
// The window's side of one program per data folder: the program that holds
// the folder answers later starts by coming to the front, through the
// application's uniqueness on the session bus (GtkApplication, the
// configured identifier).
#include <gtk/gtk.h>

#include <string>

namespace corvello::shell {

// Registers the identifier and brings `window` to the front whenever a later
// start activates it. Does nothing without a session bus, or when another
// program (on another data folder) already owns the identifier.
void answer_later_starts(const std::string& identifier, GtkWindow* window);

}  // namespace corvello::shell
