/*
 * Maps each command to one of three worker pools by the lane name in its registration; a name not
 * known here falls back to the general pool.
 */
#include "shell/command_lanes.hpp"

#include "dispatch/registry.hpp"

namespace corvello::shell {

std::optional<Lane> lane_named(std::string_view name) {
    if (name.empty()) return Lane::general;
    if (name == "catalogue") return Lane::catalogue;
    if (name == "lookup") return Lane::lookup;
    return std::nullopt;
}

Lane lane_of(std::string_view command) {
    return lane_named(command_registry().lane(command)).value_or(Lane::general);
}

CommandLanes::CommandLanes() : general_(CommandPool::default_size()) {}

void CommandLanes::submit(std::string_view command, std::function<void()> work) {
    switch (lane_of(command)) {
        case Lane::catalogue: catalogue_.submit(std::move(work)); break;
        case Lane::lookup: lookups_.submit(std::move(work)); break;
        case Lane::general: general_.submit(std::move(work)); break;
    }
}

// The lanes are waited for in turn, so nothing new may be submitted meanwhile: work sent to a lane
// already passed would be missed.
void CommandLanes::wait_idle() {
    general_.wait_idle();
    catalogue_.wait_idle();
    lookups_.wait_idle();
}

}  // namespace corvello::shell
