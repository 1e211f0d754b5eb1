#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine::Log {

spdlog::logger& Get() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("ss");
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}

bool SetLevel(std::string_view name) {
    auto level = spdlog::level::from_str(std::string(name));
    if (level == spdlog::level::off && name != "off") return false;
    Get().set_level(level);
    return true;
}

}  // namespace engine::Log
