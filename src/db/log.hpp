#pragma once
// One logger per target. No sink is installed and the level stays off, so
// records are discarded unless someone asks for them.
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

namespace corvello {

inline spdlog::logger& log_target(const char* target) {
    static std::mutex m;
    std::lock_guard lock(m);
    auto logger = spdlog::get(target);
    if (!logger) {
        logger = std::make_shared<spdlog::logger>(target);
        logger->set_level(spdlog::level::off);
        spdlog::register_logger(logger);
    }
    return *logger;
}

}  // namespace corvello
