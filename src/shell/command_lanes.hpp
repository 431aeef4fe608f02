#pragma once
// Where the window runs app commands: worker lanes, so a long list never
// freezes the window. Most commands share one pool; the whole-catalogue list
// (which reads on the database's read lane) and a scan's lookups each have a
// worker of their own, so neither waits in a queue behind the other, nor
// behind a burst of other calls. A command names its lane beside its
// registration (Registry::Added::on_lane); the names are mapped here.
#include "shell/command_pool.hpp"

#include <functional>
#include <optional>
#include <string_view>

namespace corvello::shell {

enum class Lane { general, catalogue, lookup };

// The lane a registration's name stands for: general for none, nullopt for
// a name the shell does not know.
std::optional<Lane> lane_named(std::string_view name);

// The lane the window runs a registered command on; general for a command
// that names none (or a name not registered).
Lane lane_of(std::string_view command);

class CommandLanes {
public:
    CommandLanes();
    void submit(std::string_view command, std::function<void()> work);
    // Returns once every lane has run what it was sent: the window waits
    // here before the program ends, so a sale under way is written.
    void wait_idle();

private:
    CommandPool general_;
    CommandPool catalogue_{1};
    CommandPool lookups_{1};
};

}  // namespace corvello::shell
