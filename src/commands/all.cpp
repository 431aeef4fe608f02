// Every domain's command table, registered once at first use.
#include "dispatch/registry.hpp"

namespace corvello::commands {
void register_settings(Registry& r);
void register_users(Registry& r);
void register_apps(Registry& r);
}  // namespace corvello::commands

namespace corvello {

void register_all_commands(Registry& r) {
    commands::register_settings(r);
    commands::register_users(r);
    commands::register_apps(r);
}

}  // namespace corvello
