// Helpers for the preference store tests: a temporary folder and a capture of log lines.
#pragma once

#include <spdlog/sinks/ringbuffer_sink.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TempRoot.h"

namespace prefs_test {

// Owns the folder and removes it with its contents. Declare it before the stores that use it:
// locals are destroyed in reverse order, so the stores close first.
class TempDir {
  public:
    TempDir() {
        std::string tmpl = (sstest::TempRoot() / "ss-prefs-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own buffer, and
        // tmpl then holds the real path.
        if (!mkdtemp(tmpl.data())) std::abort();
        _path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // With ec a failed removal is ignored; an exception leaving a destructor would end the
        // program.
        std::filesystem::remove_all(_path, ec);
    }
    const std::string& Path() const { return _path; }
    std::string File(const std::string& name) const { return (std::filesystem::path(_path) / name).string(); }
    // Files of the folder whose names start with `prefix`.
    std::vector<std::string> Matching(const std::string& prefix) const {
        // Gives full paths, in no particular order.
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(_path))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
        return out;
    }

  private:
    std::string _path;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteAll(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Collects the engine log's lines while alive.
class LogCapture {
  public:
    // The ring keeps the last 256 lines and drops older ones.
    LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
        // Puts the level's name before the message, which lets tests search for "warning" or
        // "error".
        _sink->set_pattern("%l %v");
        engine::Log::Get().sinks().push_back(_sink);
    }
    ~LogCapture() {
        auto& sinks = engine::Log::Get().sinks();
        std::erase(sinks, std::static_pointer_cast<spdlog::sinks::sink>(_sink));
    }
    std::string Text() const {
        std::string all;
        for (auto& l : _sink->last_formatted()) all += l;
        return all;
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};

}  // namespace prefs_test
