/*
 * Writes a run to a file of JSON lines and reads such a file back to play it again. RunRecorder
 * puts down a header, then the events, screen changes and console lines of each frame, closed by a
 * frame line and at intervals a state hash, and last a footer; one shared RecorderState holds the
 * open file. ReplayReader checks all of this before it hands out a Replay, whose BeforeFrame feeds
 * a frame's input back and whose AfterFrame compares the hashes. Start must come before the
 * writing calls, which do nothing without an open file.
 */
#include "RunRecording.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/console/Console.h"
#include "engine/core/Log.h"
#include "engine/core/StateHash.h"
#include "engine/core/Time.h"
#include "engine/input/InputInjector.h"

namespace app {

using nlohmann::json;

namespace {

// Fixed width with leading zeros, so 255 becomes 00000000000000ff, the only shape ParseHex64 takes
// back.
std::string Hex64(uint64_t v) {
    return fmt::format("{:016x}", v);
}

bool ParseHex64(const std::string& text, uint64_t& out) {
    // With exactly 16 lowercase digits checked first, stoull can neither throw nor overflow, and
    // `out` stays as it was on a refusal.
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    out = std::stoull(text, nullptr, 16);
    return true;
}

// Texts are written as JSON strings when they are UTF-8, and as hex bytes when not (JSON cannot
// hold them), so nothing saved or typed changes on the way through.
bool IsUtf8(std::string_view s) {
    // The library's dump throws on bytes that are not UTF-8, so a trial run of it is the test; the
    // text it makes is dropped.
    try {
        (void)json(std::string(s)).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

std::string ToHex(std::string_view s) {
    std::string out;
    // The loop variable is unsigned so that a byte above 127 gives two digits (233 gives e9) and
    // not a negative number.
    for (unsigned char c : s) out += fmt::format("{:02x}", c);
    return out;
}

bool FromHex(const std::string& hex, std::string& out) {
    // An odd length or a foreign character is refused before anything is converted, so stoi below
    // gets two valid digits each time: "4869" yields the bytes 0x48 and 0x69, which read Hi.
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return true;
}

void PutText(json& j, std::string_view s) {
    if (IsUtf8(s))
        j["text"] = std::string(s);
    else
        j["hex"] = ToHex(s);
}

// A missing key or bad hex throws; Read catches it and reports the number of the line.
std::string GetText(const json& j) {
    if (j.contains("hex")) {
        std::string out;
        if (!FromHex(j.at("hex").get<std::string>(), out))
            throw std::runtime_error("\"hex\" is not hex bytes");
        return out;
    }
    return j.at("text").get<std::string>();
}

// These words go into the file, and StoreFromJson compares them with its own literals int, float
// and text, so the two have to agree.
const char* KindText(engine::ValueKind k) {
    return engine::ValueKindName(k);
}

// --- Events <-> JSON ------------------------------------------------------------------------------

const char* AppEventName(Uint32 type) {
    switch (type) {
        case SDL_APP_WILLENTERBACKGROUND:
            return "will_enter_background";
        case SDL_APP_DIDENTERBACKGROUND:
            return "did_enter_background";
        case SDL_APP_WILLENTERFOREGROUND:
            return "will_enter_foreground";
        case SDL_APP_DIDENTERFOREGROUND:
            return "did_enter_foreground";
        default:
            return nullptr;
    }
}

Uint32 AppEventType(const std::string& name) {
    // Looks the name up through AppEventName so that both directions share one set of names. The
    // list holds just the types that have a name; for another type the comparison would be with a
    // null pointer.
    for (Uint32 t : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_WILLENTERFOREGROUND,
                     SDL_APP_DIDENTERFOREGROUND})
        if (name == AppEventName(t)) return t;
    throw std::runtime_error("unknown app event \"" + name + "\"");
}

// Appends the event's line (without "f") to `out`; false for events the game does not read.
// Pointer and key lines are written by hand: a bot drags every frame, and they cost no allocation.
template <class Out>
bool FormatEvent(const SDL_Event& e, Out out) {
    // The cases write their fields without braces: the caller has put down the opening brace and
    // the frame number, and adds the closing one. ParseEvent reads the same key names, so the two
    // change together.
    switch (e.type) {
        case SDL_MOUSEMOTION:
            fmt::format_to(
                out, R"("type":"mouse_move","which":{},"state":{},"x":{},"y":{},"xrel":{},"yrel":{})",
                e.motion.which, e.motion.state, e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            fmt::format_to(out, R"("type":"{}","which":{},"button":{},"clicks":{},"x":{},"y":{})",
                           e.type == SDL_MOUSEBUTTONDOWN ? "mouse_down" : "mouse_up", e.button.which,
                           e.button.button, e.button.clicks, e.button.x, e.button.y);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            fmt::format_to(
                out, R"("type":"{}","touch":{},"finger":{},"x":{},"y":{},"dx":{},"dy":{},"pressure":{})",
                e.type == SDL_FINGERDOWN ? "finger_down"
                : e.type == SDL_FINGERUP ? "finger_up"
                                         : "finger_move",
                e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y, e.tfinger.dx, e.tfinger.dy,
                e.tfinger.pressure);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            fmt::format_to(out, R"("type":"{}","scancode":{},"sym":{},"mod":{},"repeat":{})",
                           e.type == SDL_KEYDOWN ? "key_down" : "key_up",
                           static_cast<int>(e.key.keysym.scancode), e.key.keysym.sym, e.key.keysym.mod,
                           e.key.repeat);
            return true;
        case SDL_WINDOWEVENT:
            fmt::format_to(out, R"("type":"window","event":{},"data1":{},"data2":{})", e.window.event,
                           e.window.data1, e.window.data2);
            return true;
        case SDL_TEXTINPUT: {
            // Typed text may need escapes or the hex form, so the JSON library builds it. PutText
            // gives {"text":"hi"}; dropping the first and last character leaves the member alone,
            // ready to follow the type.
            json j;
            PutText(j, e.text.text);
            const std::string body = j.dump();
            fmt::format_to(out, R"("type":"text",{})", std::string_view(body).substr(1, body.size() - 2));
            return true;
        }
        default:
            if (const char* name = AppEventName(e.type)) {
                fmt::format_to(out, R"("type":"app","event":"{}")", name);
                return true;
            }
            return false;
    }
}

template <class T>
T Num(const json& j, const char* key) {
    return j.at(key).get<T>();
}

SDL_Event ParseEvent(const json& j, const std::string& type) {
    SDL_Event e;
    // Fields the recording does not hold, such as the window id, are thus zero and not leftovers
    // from the stack.
    SDL_zero(e);
    if (type == "mouse_move") {
        e.type = SDL_MOUSEMOTION;
        e.motion.which = Num<Uint32>(j, "which");
        e.motion.state = Num<Uint32>(j, "state");
        e.motion.x = Num<Sint32>(j, "x");
        e.motion.y = Num<Sint32>(j, "y");
        e.motion.xrel = Num<Sint32>(j, "xrel");
        e.motion.yrel = Num<Sint32>(j, "yrel");
    } else if (type == "mouse_down" || type == "mouse_up") {
        e.type = type == "mouse_down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = Num<Uint32>(j, "which");
        e.button.button = Num<Uint8>(j, "button");
        e.button.clicks = Num<Uint8>(j, "clicks");
        // The pressed state is not in the file: it follows from the type, here and for keys below.
        e.button.state = type == "mouse_down" ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = Num<Sint32>(j, "x");
        e.button.y = Num<Sint32>(j, "y");
    } else if (type == "finger_down" || type == "finger_up" || type == "finger_move") {
        e.type = type == "finger_down" ? SDL_FINGERDOWN
                 : type == "finger_up" ? SDL_FINGERUP
                                       : SDL_FINGERMOTION;
        e.tfinger.touchId = Num<SDL_TouchID>(j, "touch");
        e.tfinger.fingerId = Num<SDL_FingerID>(j, "finger");
        e.tfinger.x = Num<float>(j, "x");
        e.tfinger.y = Num<float>(j, "y");
        e.tfinger.dx = Num<float>(j, "dx");
        e.tfinger.dy = Num<float>(j, "dy");
        e.tfinger.pressure = Num<float>(j, "pressure");
    } else if (type == "key_down" || type == "key_up") {
        e.type = type == "key_down" ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = type == "key_down" ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(Num<int>(j, "scancode"));
        e.key.keysym.sym = Num<SDL_Keycode>(j, "sym");
        e.key.keysym.mod = Num<Uint16>(j, "mod");
        e.key.repeat = Num<Uint8>(j, "repeat");
    } else if (type == "window") {
        e.type = SDL_WINDOWEVENT;
        e.window.event = Num<Uint8>(j, "event");
        e.window.data1 = Num<Sint32>(j, "data1");
        e.window.data2 = Num<Sint32>(j, "data2");
    } else if (type == "text") {
        e.type = SDL_TEXTINPUT;
        const std::string text = GetText(j);
        // SDL keeps the text in a fixed array inside the event, so there must be room for the
        // ending zero, which the copy below includes by taking size + 1 bytes.
        if (text.size() >= sizeof e.text.text) throw std::runtime_error("the text is too long for one event");
        std::memcpy(e.text.text, text.c_str(), text.size() + 1);
    } else if (type == "app") {
        e.type = AppEventType(j.at("event").get<std::string>());
    } else {
        throw std::runtime_error("unknown line type \"" + type + "\"");
    }
    // No time is recorded per event: this is the tick count while the file loads. The frame an
    // event belongs to comes from its "f" alone.
    e.common.timestamp = SDL_GetTicks();
    return e;
}

// --- Header <-> JSON ------------------------------------------------------------------------------

json StoreToJson(const std::vector<StoreEntry>& store) {
    json a = json::array();
    for (const StoreEntry& s : store) {
        json e;
        e["key"] = s.key;  // keys are the game's own names (UTF-8)
        e["kind"] = KindText(s.kind);
        switch (s.kind) {
            case engine::ValueKind::Int:
                e["value"] = s.intValue;
                break;
            case engine::ValueKind::Float:
                // The bits are what is read back; the number is for people.
                e["bits"] = std::bit_cast<uint32_t>(s.floatValue);
                // JSON cannot write infinity or NaN, so those get only their bits. For 1.0 the
                // entry has bits 1065353216 and value 1.0.
                if (std::isfinite(s.floatValue)) e["value"] = s.floatValue;
                break;
            default:
                PutText(e, s.text);
                break;
        }
        a.push_back(std::move(e));
    }
    return a;
}

// A missing member or an unknown kind throws, so the whole recording is refused rather than
// replayed with part of its saves.
std::vector<StoreEntry> StoreFromJson(const json& a) {
    std::vector<StoreEntry> out;
    for (const json& e : a) {
        StoreEntry s;
        s.key = e.at("key").get<std::string>();
        const std::string kind = e.at("kind").get<std::string>();
        if (kind == "int") {
            s.kind = engine::ValueKind::Int;
            s.intValue = e.at("value").get<int32_t>();
        } else if (kind == "float") {
            s.kind = engine::ValueKind::Float;
            s.floatValue = std::bit_cast<float>(e.at("bits").get<uint32_t>());
        } else if (kind == "text") {
            s.kind = engine::ValueKind::String;
            s.text = GetText(e);
        } else {
            throw std::runtime_error("saved key \"" + s.key + "\" has an unknown kind \"" + kind + "\"");
        }
        out.push_back(std::move(s));
    }
    return out;
}

json HeaderToJson(const RecordingHeader& h) {
    json j;
    j["type"] = "header";
    j["format"] = kRecordingFormat;
    j["version"] = h.version;
    j["build"] = {{"commit", h.build.commit}, {"assets", h.build.assets}};
    j["options"] = {{"level", h.options.level},      {"seed", h.options.seed},
                    {"dev", h.options.dev},          {"clockOffset", h.options.clockOffsetSeconds},
                    {"scene", h.options.scene},      {"demoScene", h.options.demoScene},
                    {"headless", h.options.headless}};
    j["clock"] = {{"start", h.clockStart}, {"offset", h.options.clockOffsetSeconds}};
    j["screen"] = {{"width", h.screen.x},
                   {"height", h.screen.y},
                   {"scaleX", h.windowScale.x},
                   {"scaleY", h.windowScale.y}};
    j["frameTime"] = h.fixedFrameTime;
    j["store"] = StoreToJson(h.store);
    return j;
}

RecordingHeader HeaderFromJson(const json& j) {
    // Leaves the build id unset: Read has taken it from the same JSON earlier and puts it back
    // afterwards. The version may be missing; the other members read here must be present.
    RecordingHeader h;
    h.version = j.value("version", "");
    const json& o = j.at("options");
    h.options.level = o.at("level").get<int>();
    h.options.seed = o.at("seed").get<uint64_t>();
    h.options.dev = o.at("dev").get<bool>();
    h.options.clockOffsetSeconds = o.at("clockOffset").get<int64_t>();
    h.options.scene = o.at("scene").get<std::string>();
    h.options.demoScene = o.at("demoScene").get<bool>();
    h.options.headless = o.at("headless").get<bool>();
    h.clockStart = j.at("clock").at("start").get<int64_t>();
    const json& s = j.at("screen");
    h.screen = {s.at("width").get<int>(), s.at("height").get<int>()};
    h.windowScale = {s.at("scaleX").get<float>(), s.at("scaleY").get<float>()};
    if (h.screen.x <= 0 || h.screen.y <= 0 || h.screen.x > 16384 || h.screen.y > 16384)
        throw std::runtime_error("the screen size is out of range");
    h.fixedFrameTime = j.at("frameTime").get<double>();
    h.store = StoreFromJson(j.at("store"));
    return h;
}

// --- Recorder state --------------------------------------------------------------------------------

struct RecorderState {
    std::FILE* file = nullptr;
    std::string path;
    // Holds the line being built and is reused, so its memory is kept from one event to the next.
    // It has to be empty between lines: WriteLine clears it, and so does Event when it drops one.
    fmt::memory_buffer line;
    // Set at the first failed write, so that a full disk logs one error and not one per line.
    bool failed = false;
};
RecorderState& R() {
    static RecorderState r;
    return r;
}

void WriteLine(RecorderState& r) {
    r.line.push_back('\n');
    // fwrite comes first in the condition, so a line is attempted even after an earlier failure;
    // `failed` only silences the message. The line is cleared either way, and the run goes on.
    if (std::fwrite(r.line.data(), 1, r.line.size(), r.file) != r.line.size() && !r.failed) {
        r.failed = true;
        SS_LOG_ERROR("recording: cannot write {}: {}", r.path, std::strerror(errno));
    }
    r.line.clear();
}

void ConsoleHook(std::string_view line) {
    RunRecorder::Console(line);
}

}  // namespace

// --- Store -------------------------------------------------------------------------------------------

bool ReadStore(const std::string& dir, std::vector<StoreEntry>& out, std::string& error) {
    out.clear();
    std::error_code ec;
    // A folder without a store file counts as having no saves: the list is empty, the call
    // succeeds and the store is not opened.
    if (!std::filesystem::exists(std::filesystem::path(dir) / engine::PreferenceStore::FileName, ec))
        return true;
    try {
        std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::Open(dir);
        for (const std::string& key : store->Keys()) {
            StoreEntry e;
            e.key = key;
            e.kind = store->KindOf(key);
            if (e.kind == engine::ValueKind::Int)
                e.intValue = store->GetInt(key);
            else if (e.kind == engine::ValueKind::Float)
                e.floatValue = store->GetFloat(key);
            else if (e.kind == engine::ValueKind::String)
                e.text = store->GetString(key);
            else
                continue;
            out.push_back(std::move(e));
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool WriteStore(const std::string& dir, const std::vector<StoreEntry>& entries, std::string& error) {
    try {
        std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::Open(dir);
        // One transaction covers all entries. Only what is listed gets set; a key already in the
        // folder but not in the list is left alone.
        store->BeginTransaction();
        bool ok = true;
        // Each Set call stands left of && ok so that it runs even after a failure; with ok first,
        // one bad key would skip the rest.
        for (const StoreEntry& e : entries) {
            if (e.kind == engine::ValueKind::Int)
                ok = store->SetInt(e.key, e.intValue) && ok;
            else if (e.kind == engine::ValueKind::Float)
                ok = store->SetFloat(e.key, e.floatValue) && ok;
            else
                ok = store->SetString(e.key, e.text) && ok;
        }
        // EndTransaction is called in both cases, so the transaction is closed after a failed
        // entry too, and `ok` tells it how the writes went.
        if (!store->EndTransaction(ok) || !ok) {
            error = "the recorded saves could not be written into " + dir;
            return false;
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// --- RunRecorder -------------------------------------------------------------------------------------

bool RunRecorder::Start(const std::string& file, const RecordingHeader& header, std::string& error) {
    RecorderState& r = R();
    // Starting again closes a recording that is still open without giving it a footer; the reader
    // refuses such a file as truncated.
    if (r.file) std::fclose(r.file);
    r.line.clear();
    r.failed = false;
    r.file = std::fopen(file.c_str(), "w");
    if (!r.file) {
        error = "cannot write the recording " + file + ": " + std::strerror(errno);
        return false;
    }
    r.path = file;
    const std::string head = HeaderToJson(header).dump();
    r.line.append(head.data(), head.data() + head.size());
    WriteLine(r);
    // Hooked only once the header is out, so a console line cannot land before it.
    engine::Console::SetExecuteHook(&ConsoleHook);
    return true;
}

bool RunRecorder::Active() {
    return R().file != nullptr;
}

const std::string& RunRecorder::File() {
    return R().path;
}

void RunRecorder::Event(const SDL_Event& e) {
    RecorderState& r = R();
    if (!r.file) return;
    // The doubled brace is how fmt writes a single one. A finished line starts like
    // {"f":12,"type":"mouse_down", and the reader demands that 12 equals the number of frames
    // closed before it.
    fmt::format_to(std::back_inserter(r.line), R"({{"f":{},)", engine::Time::FrameCount());
    if (!FormatEvent(e, std::back_inserter(r.line))) {
        // Drops the prefix written above; left in place, it would be glued to the next line.
        r.line.clear();
        return;
    }
    r.line.push_back('}');
    WriteLine(r);
}

void RunRecorder::Screen(engine::Vector2Int pixels, engine::Vector2 windowScale) {
    RecorderState& r = R();
    if (!r.file) return;
    fmt::format_to(std::back_inserter(r.line),
                   R"({{"f":{},"type":"screen","width":{},"height":{},"scaleX":{},"scaleY":{}}})",
                   engine::Time::FrameCount(), pixels.x, pixels.y, windowScale.x, windowScale.y);
    WriteLine(r);
}

void RunRecorder::Console(std::string_view line) {
    RecorderState& r = R();
    if (!r.file) return;
    // Built through JSON and not with a format string, since a command may hold quotes or bytes
    // that need escaping.
    json j;
    j["f"] = engine::Time::FrameCount();
    j["type"] = "console";
    PutText(j, line);
    const std::string text = j.dump();
    r.line.append(text.data(), text.data() + text.size());
    WriteLine(r);
}

// Closes the frame: everything written with its number has to come before this call, because the
// reader moves on to the next number at the frame line.
void RunRecorder::EndFrame(int64_t frame, double frameTime) {
    RecorderState& r = R();
    if (!r.file) return;
    // The reader refuses a time that is not finite, so NaN and infinity are written as 0.
    fmt::format_to(std::back_inserter(r.line), R"({{"f":{},"type":"frame","dt":{}}})", frame,
                   std::isfinite(frameTime) ? frameTime : 0.0);
    WriteLine(r);
    // Adding 1 turns the index into a count: the first check comes after kCheckpointFrames whole
    // frames, not after frame 0. It follows the frame line, where the reader expects it.
    if ((frame + 1) % kCheckpointFrames == 0) {
        fmt::format_to(std::back_inserter(r.line), R"({{"f":{},"type":"check","hash":"{:016x}"}})", frame,
                       engine::StateHash::Compute());
        WriteLine(r);
    }
}

void RunRecorder::Finish(int64_t frames, uint64_t stateHash, bool failed) {
    RecorderState& r = R();
    if (!r.file) return;
    // Taken off before the footer is written: a console line after the footer would make the
    // reader refuse the file.
    engine::Console::SetExecuteHook(nullptr);
    const json end = {
        {"type", "end"}, {"frames", frames}, {"stateHash", Hex64(stateHash)}, {"failed", failed}};
    const std::string text = end.dump();
    r.line.append(text.data(), text.data() + text.size());
    WriteLine(r);
    // stdio buffers the lines, so a full disk may show only when fclose writes out the rest.
    if (std::fclose(r.file) != 0 && !r.failed) SS_LOG_ERROR("recording: cannot write {}", r.path);
    r.file = nullptr;
    SS_LOG_INFO("recorded {} frames into {}", frames, r.path);
}

// --- Replay ------------------------------------------------------------------------------------------

namespace {
// Not owned: the caller of SetActive keeps the Replay alive while it is set, and sets null before
// destroying it.
Replay* g_active = nullptr;
}

Replay* Replay::Active() {
    return g_active;
}

void Replay::SetActive(Replay* replay) {
    g_active = replay;
}

// Fills a Replay's fields directly, so what BeforeFrame and AfterFrame rely on is enforced here:
// one entry per recorded frame, in order, with none left open.
class ReplayReader {
  public:
    // The checks go from the outside in: file, header line, format, build, cut-off end, header
    // content, then line by line. The first problem sets `error` and returns null, so a caller
    // never gets half a recording.
    static std::unique_ptr<Replay> Read(const std::string& file, const BuildId& build, std::string& error) {
        auto fail = [&](const std::string& why) -> std::unique_ptr<Replay> {
            error = "--replay " + file + ": " + why;
            return nullptr;
        };
        std::ifstream in(file, std::ios::binary);
        if (!in) return fail(std::string("the file cannot be read (") + std::strerror(errno) + ")");
        std::stringstream ss;
        ss << in.rdbuf();
        // The views in `lines` point into this string, so it has to live unchanged until the last
        // line is parsed.
        const std::string text = ss.str();
        if (text.empty()) return fail("the file is empty: not a recording");

        std::vector<std::string_view> lines;
        // Two lines that both end in a newline give two entries and no empty third. Without the
        // last newline the second is still added, and `cut` below marks it as unfinished, since
        // WriteLine ends every line with one.
        for (size_t at = 0; at < text.size();) {
            const size_t nl = text.find('\n', at);
            if (nl == std::string::npos) {
                lines.emplace_back(text.data() + at, text.size() - at);
                break;
            }
            lines.emplace_back(text.data() + at, nl - at);
            at = nl + 1;
        }
        const bool cut = text.back() != '\n';

        auto parse = [](std::string_view line, json& out) {
            // The last argument turns exceptions off: bad JSON comes back as a discarded value,
            // which the test below refuses.
            out = json::parse(line.data(), line.data() + line.size(), nullptr, false);
            return !out.is_discarded() && out.is_object();
        };
        json head;
        if (!parse(lines[0], head) || head.value("type", "") != "header") {
            if (cut && lines.size() == 1)
                return fail("line 1 is cut off: the recording stopped while writing its header");
            return fail("line 1 is not a recording's header: not a recording of this game");
        }
        if (head.value("format", 0) != kRecordingFormat)
            return fail(fmt::format("the file is of recording format {}; this build reads format {}",
                                    head.value("format", 0), kRecordingFormat));
        auto r = std::make_unique<Replay>();
        // The build id is read ahead of the other members, so a recording from another build is
        // refused for that reason, and not as damaged when its header differs.
        try {
            const json& b = head.at("build");
            r->_header.build = {b.at("commit").get<std::string>(), b.at("assets").get<std::string>()};
        } catch (const json::exception&) {
            return fail("line 1: the header has no build id");
        }
        if (!(r->_header.build == build))
            return fail("the file was recorded by another build (" + r->_header.build.Text() +
                        "); this build is " + build.Text() +
                        ". Replay it with the build and assets that recorded it");
        if (cut)
            return fail(fmt::format(
                "the last line ({}) is cut off: the recording stopped in the middle of writing it",
                lines.size()));
        try {
            const BuildId keep = r->_header.build;
            r->_header = HeaderFromJson(head);
            r->_header.build = keep;
        } catch (const std::exception& e) {
            return fail(std::string("line 1: the header is damaged: ") + e.what());
        }

        bool ended = false;
        // Counts the frames closed so far, which is also the index of the frame now being read.
        int64_t frames = 0;
        for (size_t i = 1; i < lines.size(); ++i) {
            const size_t number = i + 1;
            if (ended) return fail(fmt::format("line {} comes after the footer", number));
            json j;
            if (!parse(lines[i], j))
                return fail(fmt::format("line {} is damaged (not a JSON object)", number));
            try {
                const std::string type = j.at("type").get<std::string>();
                if (type == "end") {
                    const int64_t n = j.at("frames").get<int64_t>();
                    // Catches a file whose lines are whole but whose number is wrong, such as a
                    // footer of 600 over 599 frame lines.
                    if (n != frames)
                        return fail(
                            fmt::format("the file is truncated: its footer counts {} frames, {} are recorded",
                                        n, frames));
                    if (!ParseHex64(j.at("stateHash").get<std::string>(), r->_stateHash))
                        return fail(
                            fmt::format("line {}: the footer's state hash is not 16 hex digits", number));
                    r->_failed = j.value("failed", false);
                    ended = true;
                    continue;
                }
                const int64_t f = j.at("f").get<int64_t>();
                if (type == "check") {
                    // A check comes after its frame's own line, when the count has already gone
                    // up: the hash for frame 599 arrives with `frames` at 600, and back() is the
                    // entry for 599.
                    if (f != frames - 1 || r->_frames.empty())
                        return fail(fmt::format("line {}: a checkpoint out of place", number));
                    if (!ParseHex64(j.at("hash").get<std::string>(), r->_frames.back().check))
                        return fail(fmt::format("line {}: the checkpoint is not 16 hex digits", number));
                    r->_frames.back().hasCheck = true;
                    continue;
                }
                if (f != frames)
                    return fail(
                        fmt::format("line {} is for frame {} where frame {} was next: the file is damaged",
                                    number, f, frames));
                // The first line of a frame makes its entry: with 3 frames closed and 3 entries,
                // an event for frame 3 adds the fourth, and later lines for frame 3 find it there.
                // A frame without input gets its entry from its frame line.
                if (r->_frames.size() <= static_cast<size_t>(frames)) r->_frames.emplace_back();
                Replay::Frame& frame = r->_frames.back();
                if (type == "frame") {
                    frame.dt = j.at("dt").get<double>();
                    if (!std::isfinite(frame.dt) || frame.dt < 0)
                        return fail(fmt::format("line {}: a frame time out of range", number));
                    ++frames;
                } else if (type == "console") {
                    frame.console.push_back(GetText(j));
                } else if (type == "screen") {
                    Replay::ScreenChange c{{j.at("width").get<int>(), j.at("height").get<int>()},
                                           {j.at("scaleX").get<float>(), j.at("scaleY").get<float>()}};
                    // Written as !(x > 0) so that NaN fails as well as zero; ResizeWindowTo
                    // divides by these scales.
                    if (c.pixels.x <= 0 || c.pixels.y <= 0 || c.pixels.x > 16384 || c.pixels.y > 16384 ||
                        !(c.windowScale.x > 0) || !(c.windowScale.y > 0))
                        return fail(fmt::format("line {}: a screen size out of range", number));
                    // A screen change travels as a user event, which keeps its place among the
                    // frame's input. data1 holds an index into _screens and not a pointer;
                    // ReceiveEvent turns it back into a number to look the change up. The index is
                    // taken before the push, so the first change is 0.
                    SDL_Event e;
                    SDL_zero(e);
                    e.type = SDL_USEREVENT;
                    e.user.code = Replay::kScreenEventCode;
                    e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(r->_screens.size()));
                    r->_screens.push_back(c);
                    frame.events.push_back(e);
                } else {
                    frame.events.push_back(ParseEvent(j, type));
                }
            } catch (const std::exception& e) {
                return fail(fmt::format("line {} is damaged: {}", number, e.what()));
            }
        }
        if (!ended)
            return fail(fmt::format(
                "the file is truncated: it ends after frame {} without its footer (the recorded run did "
                "not finish)",
                frames));
        // Console lines typed after the last frame ran: they come before the footer's hash.
        if (r->_frames.size() > static_cast<size_t>(frames)) {
            // After 100 closed frames, a 101st entry can only come from lines that no frame line
            // followed. Taking it off leaves one entry per frame.
            Replay::Frame last = std::move(r->_frames.back());
            r->_frames.pop_back();
            if (!last.events.empty()) return fail("events after the last frame: the file is damaged");
            r->_consoleAfterLast = std::move(last.console);
        }
        return r;
    }
};

std::unique_ptr<Replay> Replay::Load(const std::string& file, const BuildId& build, std::string& error) {
    return ReplayReader::Read(file, build, error);
}

// To be called ahead of the frame it names. Console lines run at once, then the events are pushed
// in file order. A number at or past the end runs just the trailing console lines, and a second
// such call would run them again.
void Replay::BeforeFrame(int64_t frame) {
    const bool last = frame >= Frames();
    const std::vector<std::string>& console =
        last ? _consoleAfterLast : _frames[static_cast<size_t>(frame)].console;
    for (const std::string& line : console) {
        int failures = 0;
        for (const engine::ConsoleLine& l : engine::Console::Execute(line, &failures))
            SS_LOG_INFO("replay: console: {}", l.text);
    }
    if (last) return;
    for (const SDL_Event& e : _frames[static_cast<size_t>(frame)].events) engine::InputInjector::Push(e);
}

// `frame` must be a recorded one, since it indexes directly. The result is also true when the
// frame has no check, so true means no difference was seen. The call has to sit where EndFrame sat
// in the loop while recording, or the hashes would cover different moments.
bool Replay::AfterFrame(int64_t frame) {
    const Frame& f = _frames[static_cast<size_t>(frame)];
    if (!f.hasCheck) return true;
    const uint64_t now = engine::StateHash::Compute();
    if (now == f.check) {
        _lastMatch = frame;
        return true;
    }
    // Only the first difference is kept and logged. At that moment the cause lies after the last
    // match: with a match at 599 and a failure at 1199, in frames 600 to 1199.
    if (_firstMismatch < 0) {
        _firstMismatch = frame;
        SS_LOG_ERROR(
            "replay: the state after frame {} differs from the recording ({:016x}, recorded {:016x})", frame,
            now, f.check);
    }
    return false;
}

}  // namespace app
