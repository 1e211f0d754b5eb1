/*
 * Runs the developer console's ImGui window over the game's picture, with one State shared by
 * event handling, drawing and the extra panels. SetWindow only records the window; ImGui itself is
 * made by Start, on the first event or draw that needs it. HandleEvent opens or closes the console
 * or feeds ImGui, and its result says whether the game must not see the event. Draw builds one
 * ImGui frame from the panels and the console window, and the focus noted there decides how later
 * events are routed. Shutdown releases ImGui's GL objects, so it has to run while their context
 * still exists.
 */
#include "engine/console/ConsoleOverlay.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/console/Console.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

struct State {
    SDL_Window* window = nullptr;
    bool gles = false;
    bool started = false;  // ImGui's context and backends exist
    bool failed = false;   // they could not be made: the console stays closed
    bool open = false;
    bool focusInput = false;  // give the input line the keyboard on the next draw
    // Written by Window() while drawing, so events between two draws are routed by the focus of
    // the last drawn frame.
    bool focused = false;
    uint64_t seenVersion = 0;
    char input[512] = {};
    int historyPos = -1;  // -1: the line being typed, else an index into the history
    std::vector<uint8_t> font;
    unsigned glError = 0;
    std::vector<ConsoleOverlay::Panel> panels;
    // The three-finger tap.
    std::vector<SDL_FingerID> down;
    // The highest number of fingers down at once in this gesture. Fingers lift one after another,
    // so the count at the end could not tell a three-finger tap from a single touch.
    int most = 0;
    uint32_t firstDown = 0;
    float travel = 0;
};
State& S() {
    // Allocated once and never deleted, so the state stays usable while other static objects are
    // destroyed at exit.
    static auto* s = new State();
    return *s;
}

bool IsPointerEvent(uint32_t type) {
    switch (type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_MULTIGESTURE:
            return true;
        default:
            return false;
    }
}

bool IsKeyEvent(uint32_t type) {
    return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT || type == SDL_TEXTEDITING;
}

// The bundled monospaced font with Cyrillic (the game's messages are partly Russian), read
// through the resource roots like every asset.
void LoadFont(ImGuiIO& io, float size) {
    State& s = S();
    // The first root that can supply the file wins.
    for (const std::string& root : Resources::Roots())
        if (Resources::ReadFile(root + "/Fonts/DejaVuSansMono.ttf", s.font)) break;
    if (s.font.empty()) {
        SS_LOG_WARN("developer console: Fonts/DejaVuSansMono.ttf not found; using the built-in font");
        io.Fonts->AddFontDefault();
        return;
    }
    ImFontConfig cfg;
    // The bytes belong to State::font. Without this the atlas would free them itself, and the
    // vector must not change while the atlas uses them.
    cfg.FontDataOwnedByAtlas = false;
    io.Fonts->AddFontFromMemoryTTF(s.font.data(), static_cast<int>(s.font.size()), size, &cfg,
                                   io.Fonts->GetGlyphRangesCyrillic());
}

bool Start() {
    State& s = S();
    if (s.started) return true;
    // A failure is remembered until Shutdown, so HandleEvent and Draw do not try again, and log
    // again, on every call.
    if (s.failed || !s.window) return false;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing is written next to the executable
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.Colors[ImGuiCol_WindowBg].w = 0.88f;
    int w = 0, h = 0;
    SDL_GetWindowSize(s.window, &w, &h);
    // The text size follows the shorter side of the window: 720 gives 720 / 34 = 21.2, rounded to
    // 21; 1080 gives 32, held to 28; 400 gives 12, raised to 13.
    LoadFont(io, std::clamp(std::round(static_cast<float>(std::min(w, h)) / 34.0f), 13.0f, 28.0f));
    // One backend for both contexts: the GLES 3 code path, its GL calls through libepoxy, with a
    // desktop shader version on a core context.
    if (!ImGui_ImplSDL2_InitForOpenGL(s.window, SDL_GL_GetCurrentContext()) ||
        !ImGui_ImplOpenGL3_Init(s.gles ? "#version 300 es" : "#version 330 core")) {
        SS_LOG_ERROR("developer console: ImGui could not start on this window");
        ImGui::DestroyContext();
        s.failed = true;
        return false;
    }
    s.started = true;
    return true;
}

// ImGui calls this from inside InputText, for completion and for the up and down arrows. The text
// is edited through `data`, not through State::input, because ImGui works on its own copy while
// the field is active.
int InputCallback(ImGuiInputTextCallbackData* data) {
    State& s = S();
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion) {
        // Only the text left of the cursor is completed. What stands right of it is kept, and the
        // cursor ends up just after the inserted text.
        const std::string line(data->Buf, static_cast<size_t>(data->CursorPos));
        Console::Completion c = Console::Complete(line);
        if (c.line != line) {
            data->DeleteChars(0, data->CursorPos);
            data->InsertChars(0, c.line.c_str());
        }
        // Several matches are listed in the scrollback as one line, with two spaces between the
        // names.
        if (c.candidates.size() > 1) {
            std::string all;
            for (const std::string& n : c.candidates) all += (all.empty() ? "" : "  ") + n;
            Console::AddLine({ConsoleLine::Kind::Output, all});
        }
    } else if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory) {
        const auto& h = Console::History();
        if (h.empty()) return 0;
        // With three entries, Up goes from -1 to 2, 1, 0 and then stays at 0; Down goes from 0 to
        // 1, 2 and then -1. At -1 the input line becomes empty: text typed before browsing is not
        // brought back.
        const int last = static_cast<int>(h.size()) - 1;
        if (data->EventKey == ImGuiKey_UpArrow)
            s.historyPos = s.historyPos < 0 ? last : std::max(0, s.historyPos - 1);
        else if (data->EventKey == ImGuiKey_DownArrow)
            s.historyPos = s.historyPos < 0 || s.historyPos >= last ? -1 : s.historyPos + 1;
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, s.historyPos < 0 ? "" : h[static_cast<size_t>(s.historyPos)].c_str());
    }
    return 0;
}

ImVec4 ColorOf(ConsoleLine::Kind k) {
    switch (k) {
        case ConsoleLine::Kind::Input:
            return {0.55f, 0.85f, 1.0f, 1.0f};
        case ConsoleLine::Kind::Error:
            return {1.0f, 0.42f, 0.38f, 1.0f};
        case ConsoleLine::Kind::Log:
            return {0.7f, 0.7f, 0.7f, 1.0f};
        case ConsoleLine::Kind::LogWarning:
            return {1.0f, 0.85f, 0.35f, 1.0f};
        case ConsoleLine::Kind::LogError:
            return {1.0f, 0.55f, 0.3f, 1.0f};
        case ConsoleLine::Kind::Output:
        default:
            return {0.95f, 0.95f, 0.95f, 1.0f};
    }
}

void Window() {
    State& s = S();
    const ImGuiIO& io = ImGui::GetIO();
    // The condition applies the top-half layout each time the window appears, so it can still be
    // moved and resized while it is shown.
    ImGui::SetNextWindowPos({0, 0}, ImGuiCond_Appearing);
    ImGui::SetNextWindowSize({io.DisplaySize.x, std::floor(io.DisplaySize.y * 0.5f)}, ImGuiCond_Appearing);
    if (s.focusInput) ImGui::SetNextWindowFocus();
    bool open = true;
    if (!ImGui::Begin("Developer console", &open,
                      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        // ImGui wants an End for every Begin, even when Begin says there is nothing to draw.
        ImGui::End();
        return;
    }
    const float inputHeight = ImGui::GetFrameHeightWithSpacing();
    // A negative height means "all but this much": it leaves one row free below for the input
    // line.
    ImGui::BeginChild("scrollback", {0, -inputHeight}, false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PushTextWrapPos(0.0f);
    for (const ConsoleLine& l : Console::Scrollback()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ColorOf(l.kind));
        // Passed as plain text with its end, so percent signs in a message are not taken for
        // format codes.
        ImGui::TextUnformatted(l.text.c_str(), l.text.c_str() + l.text.size());
        ImGui::PopStyleColor();
    }
    ImGui::PopTextWrapPos();
    // Jumps to the newest line only when the scrollback has changed; doing so every frame would
    // make it impossible to scroll up and read.
    if (Console::ScrollbackVersion() != s.seenVersion) {
        ImGui::SetScrollHereY(1.0f);
        s.seenVersion = Console::ScrollbackVersion();
    }
    ImGui::EndChild();
    ImGui::SetNextItemWidth(-1);
    const ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue |
                                      ImGuiInputTextFlags_CallbackCompletion |
                                      ImGuiInputTextFlags_CallbackHistory;
    if (ImGui::InputText("##command", s.input, sizeof s.input, flags, &InputCallback)) {
        // The command is copied out and the buffer emptied before it runs, so the input line is
        // already reset whatever the command does.
        const std::string line = s.input;
        s.input[0] = '\0';
        s.historyPos = -1;
        Console::Execute(line);
        // Enter ends the editing of the field, so the keyboard is asked back for the next command.
        s.focusInput = true;
    }
    ImGui::SetItemDefaultFocus();
    if (s.focusInput) {
        // The offset -1 means the item just submitted, the input line; an item put between the two
        // would get the keyboard instead.
        ImGui::SetKeyboardFocusHere(-1);
        s.focusInput = false;
    }
    s.focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    ImGui::End();
    // The close button in the title bar clears the local flag. HasFocus also tests State::open, so
    // the focus noted above stops counting at once.
    if (!open) s.open = false;
}

// True when this finger event completes a tap of kTapFingers fingers.
bool TapEnds(const SDL_Event& e) {
    State& s = S();
    const SDL_TouchFingerEvent& f = e.tfinger;
    if (e.type == SDL_FINGERDOWN) {
        // The first finger on an empty screen starts a new gesture and drops the measurements of
        // the previous one.
        if (s.down.empty()) {
            s.most = 0;
            s.travel = 0;
            s.firstDown = f.timestamp;
        }
        if (std::find(s.down.begin(), s.down.end(), f.fingerId) == s.down.end()) s.down.push_back(f.fingerId);
        s.most = std::max(s.most, static_cast<int>(s.down.size()));
    } else if (e.type == SDL_FINGERMOTION) {
        s.travel = std::max(s.travel, std::hypot(f.dx, f.dy));
    } else if (e.type == SDL_FINGERUP) {
        std::erase(s.down, f.fingerId);
        // The verdict falls when the last finger lifts. Three fingers with the first down at 1000
        // ms and the last up at 1400 ms pass, as 400 is within 500; a fourth finger raises `most`
        // to 4 and the tap is refused.
        if (s.down.empty())
            return s.most == ConsoleOverlay::kTapFingers &&
                   f.timestamp - s.firstDown <= ConsoleOverlay::kTapMilliseconds &&
                   s.travel <= ConsoleOverlay::kTapTravel;
    }
    return false;
}

}  // namespace

void ConsoleOverlay::SetWindow(SDL_Window* window, bool gles) {
    State& s = S();
    // Shutdown also clears the window pointer, so it must come before the new one is stored.
    if (s.window && s.window != window) Shutdown();
    s.window = window;
    s.gles = gles;
}

void ConsoleOverlay::Shutdown() {
    State& s = S();
    if (s.started) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    s.started = false;
    // Clearing the failure lets the next window try to start ImGui again. The registered panels
    // are kept.
    s.failed = false;
    s.open = false;
    s.focused = false;
    s.window = nullptr;
    s.down.clear();
}

void ConsoleOverlay::SetOpen(bool open) {
    State& s = S();
    // Closing is always allowed; only opening needs an enabled console and a window.
    if (open && (!Console::IsEnabled() || !s.window)) return;
    if (open && !s.open) s.focusInput = true;
    s.open = open;
    if (!open) s.focused = false;
}

bool ConsoleOverlay::IsOpen() {
    return S().open;
}

void ConsoleOverlay::Toggle() {
    SetOpen(!S().open);
}

bool ConsoleOverlay::HasFocus() {
    return S().open && S().focused;
}

unsigned ConsoleOverlay::LastGlError() {
    return S().glError;
}

bool ConsoleOverlay::HandleEvent(const SDL_Event& e) {
    State& s = S();
    if (!Console::IsEnabled()) {
        if (s.open) SetOpen(false);
        return false;
    }
    // The backquote opens and closes; its text never reaches the input line or the game.
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_GRAVE) {
        // A held key sends repeats. They are swallowed without toggling, or the console would
        // flicker open and shut.
        if (!e.key.repeat) Toggle();
        return true;
    }
    if (e.type == SDL_KEYUP && e.key.keysym.scancode == SDL_SCANCODE_GRAVE) return true;
    if (e.type == SDL_TEXTINPUT && std::string_view(e.text.text) == "`") return true;
    if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION) {
        // TapEnds has to see finger events while the console is closed too, since it keeps the
        // list of fingers. Only the lift that completes the tap is withheld here.
        if (TapEnds(e)) {
            Toggle();
            return true;
        }
    }
    if (!s.open || !Start()) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (HasFocus()) return IsPointerEvent(e.type) || IsKeyEvent(e.type);
    // Open but not focused: a press on the window goes to it (and focuses it); the rest is the game's.
    const ImGuiIO& io = ImGui::GetIO();
    // ImGui works out WantCaptureMouse when a frame begins, so this reflects the last drawn frame.
    // Mouse motion is still left to the game.
    if (IsPointerEvent(e.type)) return io.WantCaptureMouse && e.type != SDL_MOUSEMOTION;
    return false;
}

// A panel is recognised by its draw function, so adding the same one twice has no effect.
void ConsoleOverlay::AddPanel(Panel panel) {
    auto& panels = S().panels;
    for (const Panel& p : panels)
        if (p.draw == panel.draw) return;
    panels.push_back(panel);
}

void ConsoleOverlay::Draw() {
    State& s = S();
    if (s.open && !Console::IsEnabled()) s.open = false;
    bool panels = false;
    for (const Panel& p : s.panels) panels = panels || p.wants();
    // A panel with something to show is enough to start ImGui and draw a frame, even while the
    // console is closed.
    if ((!s.open && !panels) || !s.window || !Start()) return;
    // The backends go first: they supply the display size, time and input that ImGui::NewFrame
    // reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    for (const Panel& p : s.panels)
        if (p.wants()) p.draw();
    if (s.open) Window();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    s.glError = glGetError();
    if (s.glError != GL_NO_ERROR) {
        SS_LOG_WARN("developer console: GL error 0x{:x} after drawing", s.glError);
        // GL can hold several error flags at once. The first is kept for LastGlError and the rest
        // are drained, so that they do not turn up in a later check elsewhere.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

}  // namespace engine
