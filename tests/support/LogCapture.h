// LogCapture: the engine log's lines collected while it is alive (the last 256).
#pragma once

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Log.h"

namespace testsupport {

// Attaches a ring-buffer sink to the engine logger for its own lifetime and returns what it caught
// as one string, level before message, for a test to search. Past 256 messages each new one pushes
// out the oldest.
class LogCapture {
  public:
    LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
        _sink->set_pattern("%l %v");
        engine::Log::Get().sinks().push_back(_sink);
    }
    ~LogCapture() {
        // Takes out only this object's sink, matched by pointer.
        std::erase(engine::Log::Get().sinks(), std::static_pointer_cast<spdlog::sinks::sink>(_sink));
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string Text() const {
        std::string all;
        for (auto& l : _sink->last_formatted()) all += l;
        return all;
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};

}  // namespace testsupport
