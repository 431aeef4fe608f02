// Every domain's command table, registered once at first use.
#include "dispatch/registry.hpp"

namespace corvello::commands {
// Declared here by hand, with no header between: each signature must match its definition in
// namespace corvello::commands, or the link fails. In amc.cpp the handlers sit in an unnamed
// namespace, so register_amc is the way in to them.
void register_auth(Registry& r);
void register_settings(Registry& r);
void register_users(Registry& r);
void register_apps(Registry& r);
void register_parties(Registry& r);
void register_customers(Registry& r);
void register_purchases(Registry& r);
void register_setup(Registry& r);
void register_products(Registry& r);
void register_inventory(Registry& r);
void register_sales(Registry& r);
void register_sales_returns(Registry& r);
void register_held_bills(Registry& r);
void register_tables(Registry& r);
void register_tasks(Registry& r);
void register_chats(Registry& r);
void register_services(Registry& r);
void register_amc(Registry& r);
void register_purchase_orders(Registry& r);
void register_purchase_returns(Registry& r);
}  // namespace corvello::commands

namespace corvello {

// A new domain needs both a declaration above and a call here; with the declaration alone the
// program still builds, but nothing here adds its commands to r.
void register_all_commands(Registry& r) {
    commands::register_auth(r);
    commands::register_settings(r);
    commands::register_users(r);
    commands::register_apps(r);
    commands::register_parties(r);
    commands::register_customers(r);
    commands::register_purchases(r);
    commands::register_setup(r);
    commands::register_products(r);
    commands::register_inventory(r);
    commands::register_sales(r);
    commands::register_sales_returns(r);
    commands::register_held_bills(r);
    commands::register_tables(r);
    commands::register_tasks(r);
    commands::register_chats(r);
    commands::register_services(r);
    // Adds five names: amc_get_all with signed_in access, the other four with manager access. No
    // DbState is needed yet, as the handlers take it as a parameter.
    commands::register_amc(r);
    commands::register_purchase_orders(r);
    commands::register_purchase_returns(r);
}

}  // namespace corvello
