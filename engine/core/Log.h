// Logging: the engine's and the game's diagnostics go to spdlog.
#pragma once

#include <spdlog/spdlog.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::Log {
// Sets the level from a name ("trace", "debug", "info", "warn", "error", "critical", "off").
// Returns false for an unknown name.
bool SetLevel(std::string_view name);
spdlog::logger& Get();

// Something that sees every record the logger lets through (the developer console's mirror,
// a check that collects the problems a validation reports). Listeners run on the logging thread
// in the order they were added; a listener must not log, add or remove listeners.
using Listener = std::function<void(spdlog::level::level_enum level, std::string_view message)>;
// Returns a number that RemoveListener takes.
int AddListener(Listener listener);
void RemoveListener(int id);

// While it lives, warnings and errors are collected here instead of being printed or seen by
// the listeners (a validation run as a probe, whose findings the caller reports itself).
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& Messages() const { return _messages; }

  private:
    std::vector<spdlog::sink_ptr> _sinks;
    spdlog::level::level_enum _level;
    std::vector<std::string> _messages;
};
}  // namespace engine::Log

#define SS_LOG_TRACE(...) ::engine::Log::Get().trace(__VA_ARGS__)
#define SS_LOG_DEBUG(...) ::engine::Log::Get().debug(__VA_ARGS__)
#define SS_LOG_INFO(...) ::engine::Log::Get().info(__VA_ARGS__)
#define SS_LOG_WARN(...) ::engine::Log::Get().warn(__VA_ARGS__)
#define SS_LOG_ERROR(...) ::engine::Log::Get().error(__VA_ARGS__)
