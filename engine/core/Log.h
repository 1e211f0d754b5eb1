// Logging: the engine's and the game's diagnostics go to spdlog.
#pragma once

#include <spdlog/spdlog.h>

#include <string_view>

namespace engine::Log {
// Sets the level from a name ("trace", "debug", "info", "warn", "error", "critical", "off").
// Returns false for an unknown name.
bool SetLevel(std::string_view name);
spdlog::logger& Get();
}  // namespace engine::Log

#define SS_LOG_TRACE(...) ::engine::Log::Get().trace(__VA_ARGS__)
#define SS_LOG_DEBUG(...) ::engine::Log::Get().debug(__VA_ARGS__)
#define SS_LOG_INFO(...) ::engine::Log::Get().info(__VA_ARGS__)
#define SS_LOG_WARN(...) ::engine::Log::Get().warn(__VA_ARGS__)
#define SS_LOG_ERROR(...) ::engine::Log::Get().error(__VA_ARGS__)
