// Recording and replay of a run (--record FILE, --replay FILE, and a development run's own
// last-run.jsonl): every input event the game receives, real or injected, with its frame, in JSON
// lines between a header and a footer.
//
// Index
//   RecordedOptions / StoreEntry / RecordingHeader   what shapes a run, kept in the first line
//   ReadStore / WriteStore                           the saved store's contents at the start
//   RunRecorder                                      writes a run as it goes
//   Replay                                           reads and checks a file, then feeds it back
//
// The file, one JSON object a line:
//   {"type":"header","format":1,"build":{...},"options":{...},"clock":{...},"screen":{...},
//    "frameTime":...,"store":[...]}
//   {"f":F,"type":"mouse_down"|"mouse_up"|"mouse_move"|"finger_down"|"finger_up"|"finger_move"|
//    "key_down"|"key_up"|"text"|"window"|"app"|"screen"|"console",...}   what frame F received
//   {"f":F,"type":"frame","dt":...}       the frame time F ran with, after F's events
//   {"f":F,"type":"check","hash":"..."}   the state hash after frame F, every 60 frames
//   {"type":"end","frames":N,"stateHash":"...","failed":false}
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BuildId.h"
#include "engine/core/Math.h"
#include "engine/core/WallClock.h"
#include "engine/prefs/PreferenceStore.h"

namespace app {

inline constexpr int kRecordingFormat = 1;
inline constexpr int64_t kCheckpointFrames = 60;
inline constexpr const char* kLastRunFile = "last-run.jsonl";

struct RecordedOptions {
    int level = -1;
    uint64_t seed = 1;
    bool dev = false;
    int64_t clockOffsetSeconds = 0;
    std::string scene;
    bool demoScene = false;
    bool headless = false;  // how it was recorded; a replay runs either way
};

struct StoreEntry {
    std::string key;
    engine::ValueKind kind = engine::ValueKind::Int;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string text;
};

struct RecordingHeader {
    BuildId build;
    std::string version;
    RecordedOptions options;
    engine::WallClock::Ticks clockStart = 0;  // the game's local time at the start, before the offset
    engine::Vector2Int screen{540, 960};      // pixels
    engine::Vector2 windowScale{1, 1};        // pixels per window unit
    double fixedFrameTime = 1.0 / 60.0;
    std::vector<StoreEntry> store;
};

// Every key of `dir`/prefs.sqlite; empty when there is none. False (with why) when it cannot be read.
bool ReadStore(const std::string& dir, std::vector<StoreEntry>& out, std::string& error);
// Writes the keys into a new store in `dir`, in one transaction.
bool WriteStore(const std::string& dir, const std::vector<StoreEntry>& entries, std::string& error);

class RunRecorder {
  public:
    // Opens `file` (replacing it) and writes the header. False with the reason.
    static bool Start(const std::string& file, const RecordingHeader& header, std::string& error);
    static bool Active();
    static const std::string& File();
    // What frame Time::FrameCount() receives (events the game does not read are left out).
    static void Event(const SDL_Event& e);
    static void Screen(engine::Vector2Int pixels, engine::Vector2 windowScale);
    static void Console(std::string_view line);
    // After each frame: its frame time, and every 60 frames the state hash.
    static void EndFrame(int64_t frame, double frameTime);
    // The footer; closes the file.
    static void Finish(int64_t frames, uint64_t stateHash, bool failed);
};

class Replay {
  public:
    // Reads the whole file and checks it before frame 0: a cut last line, a missing footer, a
    // damaged line or another build's file is refused with a message that names the file.
    static std::unique_ptr<Replay> Load(const std::string& file, const BuildId& build, std::string& error);
    // The replay whose screen changes the event receiver applies (null: none).
    static Replay* Active();
    static void SetActive(Replay* replay);

    const RecordingHeader& Header() const { return _header; }
    int64_t Frames() const { return static_cast<int64_t>(_frames.size()); }
    uint64_t RecordedHash() const { return _stateHash; }
    bool RecordedFailure() const { return _failed; }
    double FrameTime(int64_t frame) const { return _frames[static_cast<size_t>(frame)].dt; }

    // Before frame `frame` (or after the last one, frame == Frames()): runs the console lines typed
    // then and queues the frame's events on the input injection.
    void BeforeFrame(int64_t frame);
    // After frame `frame`: compares the checkpoint, if it has one. False at a mismatch.
    bool AfterFrame(int64_t frame);
    // The first checkpoint that did not match (-1: none), and the last one that did.
    int64_t FirstMismatch() const { return _firstMismatch; }
    int64_t LastMatch() const { return _lastMatch; }

    // A recorded screen change travels in the event queue (so it lands between the events it came
    // between); the receiver hands it back here.
    static constexpr Sint32 kScreenEventCode = 0x5353;  // "SS"
    struct ScreenChange {
        engine::Vector2Int pixels;
        engine::Vector2 windowScale;
    };
    const ScreenChange& ScreenChangeAt(size_t index) const { return _screens[index]; }

  private:
    struct Frame {
        double dt = 0;
        bool hasCheck = false;
        uint64_t check = 0;
        std::vector<SDL_Event> events;
        std::vector<std::string> console;
    };
    RecordingHeader _header;
    std::vector<Frame> _frames;
    std::vector<std::string> _consoleAfterLast;
    std::vector<ScreenChange> _screens;
    uint64_t _stateHash = 0;
    bool _failed = false;
    int64_t _firstMismatch = -1, _lastMatch = -1;
    friend class ReplayReader;
};

}  // namespace app
