/*
 * Builds one shared spdlog logger on first use and fans its records out to a coloured stderr sink
 * and a sink that calls registered listeners. Capture swaps that sink list for a private one and
 * puts it back when it ends, which silences both outputs meanwhile.
 */
#include "engine/core/Log.h"

#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <mutex>
#include <utility>
#include <vector>

namespace engine::Log {

namespace {
// Hands each record's text to the listeners; the logger's level filters before it.
class ListenerSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    // Ids start at 1 and are not reused after removal, so an old id cannot remove a newer
    // listener.
    int Add(Listener l) {
        std::lock_guard<std::mutex> lock(mutex_);
        _listeners.emplace_back(++_lastId, std::move(l));
        return _lastId;
    }
    void Remove(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(_listeners, [id](const auto& p) { return p.first == id; });
    }

  protected:
    // base_sink calls this with mutex_ held. Add and Remove take the same non-recursive mutex, so
    // a listener that called them would deadlock.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        const std::string_view text(msg.payload.data(), msg.payload.size());
        for (auto& [id, l] : _listeners) l(msg.level, text);
    }
    void flush_() override {}

  private:
    std::vector<std::pair<int, Listener>> _listeners;
    int _lastId = 0;
};

// Lives as long as the process, like the logger that holds it.
const std::shared_ptr<ListenerSink>& Listeners() {
    static auto* sink = new std::shared_ptr<ListenerSink>(std::make_shared<ListenerSink>());
    return *sink;
}
}  // namespace

spdlog::logger& Get() {
    // The static initialiser runs once; spdlog throws if a second logger is registered under the
    // same name.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("ss");
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        l->set_level(spdlog::level::info);
        l->sinks().push_back(Listeners());
        return l;
    }();
    return *logger;
}

bool SetLevel(std::string_view name) {
    auto level = spdlog::level::from_str(std::string(name));
    // spdlog maps unknown names to off, so off counts as valid only when it was asked for by name.
    if (level == spdlog::level::off && name != "off") return false;
    Get().set_level(level);
    return true;
}

int AddListener(Listener listener) {
    Get();
    return Listeners()->Add(std::move(listener));
}

void RemoveListener(int id) {
    Listeners()->Remove(id);
}

namespace {
class CaptureSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
  public:
    explicit CaptureSink(std::vector<std::string>& out) : _out(out) {}

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The logger may be set to info or lower, so lesser records still arrive and are dropped
        // here.
        if (msg.level >= spdlog::level::warn) _out.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}

  private:
    std::vector<std::string>& _out;
};
}  // namespace

Capture::Capture() : _sinks(Get().sinks()), _level(Get().level()) {
    Get().sinks() = {std::make_shared<CaptureSink>(_messages)};
    // Problems are seen even when the run logs less than warnings.
    if (_level > spdlog::level::warn) Get().set_level(spdlog::level::warn);
}

// Restores the sinks before _messages is destroyed, since the capture sink holds a reference to
// it. Nested captures must end in reverse order, or an outer one's sinks would be put back too
// late.
Capture::~Capture() {
    Get().sinks() = _sinks;
    Get().set_level(_level);
}

}  // namespace engine::Log
