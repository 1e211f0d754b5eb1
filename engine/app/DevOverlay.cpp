/*
 * Gathers performance figures and short notes in one static State and draws them with ImGui.
 * Sample writes the newest frame into the rings and copies the counters; Wants and Draw,
 * registered as a console panel by Install, read them back later. Toast fills the note slots, also
 * from the asset reload listener. Until Install has run, Sample records nothing, HandleEvent lets
 * events through and the figures cannot be switched on.
 */
#include "engine/app/DevOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/Boot.h"
#include "engine/console/ConsoleOverlay.h"
#include "engine/core/AssetReloader.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

// One note slot. It counts as free once `until`, in seconds of RealtimeSinceStartup, is no longer
// ahead of the present, so a fresh slot with 0 is free from the start.
struct ToastLine {
    std::string text;
    bool error = false;
    double until = 0;
};

struct State {
    bool installed = false;
    bool shown = false;
    int reloadListener = 0;
    // The figures, kept without allocating: rings of the last frames.
    std::array<float, DevOverlay::kHistory> frameMs{};
    std::array<double, DevOverlay::kHistory> frameAt{};
    int head = 0;  // next slot
    // Slots filled so far. It stops at kHistory, after which a new frame overwrites the oldest.
    int count = 0;
    FrameTimings timings;
    size_t drawCalls = 0;
    // Tells whether drawCalls holds the GL backend's calls or the renderer's count of drawn items;
    // DrawFigures picks its label by it.
    bool countsDrawCalls = false;
    size_t objects = 0;
    size_t bodies = 0;
    size_t colliders = 0;
    std::array<ToastLine, 4> toasts;
};
// Allocated once and never deleted, so the state stays usable while other statics are destroyed at
// exit.
State& S() {
    static auto* s = new State();
    return *s;
}

double RealNow() {
    return Time::RealtimeSinceStartup();
}

bool Wants() {
    const State& s = S();
    if (s.shown) return true;
    const double now = RealNow();
    for (const ToastLine& t : s.toasts)
        if (t.until > now) return true;
    return false;
}

// Walks back from the newest frame and stops at the first one more than a second old, which works
// because the times in the ring only grow older that way. Adding kHistory keeps the index from
// going negative: with head 0, i = 0 gives slot 179.
float WorstOfLastSecond() {
    const State& s = S();
    const double now = RealNow();
    float worst = 0;
    for (int i = 0; i < s.count; ++i) {
        const int slot = (s.head - 1 - i + DevOverlay::kHistory) % DevOverlay::kHistory;
        if (now - s.frameAt[static_cast<size_t>(slot)] > 1.0) break;
        worst = std::max(worst, s.frameMs[static_cast<size_t>(slot)]);
    }
    return worst;
}

// Callback for PlotLines, where index 0 is the oldest frame. Until the ring is full that is slot
// 0; afterwards it is head, the next to be overwritten. With head 5 and a full ring, i = 0 reads
// slot 5 and i = 179 reads slot 4, the newest.
float FrameAt(void* data, int i) {
    const State& s = *static_cast<const State*>(data);
    const int first = s.count < DevOverlay::kHistory ? 0 : s.head;
    return s.frameMs[static_cast<size_t>((first + i) % DevOverlay::kHistory)];
}

// A total of 0 gives an empty bar instead of a division by zero. For 0.004 s out of 0.016 s the
// bar reads 4.00 ms and is filled to 25%.
void Share(const char* name, double seconds, double total) {
    const float part = total > 0 ? static_cast<float>(seconds / total) : 0.0f;
    char label[48];
    std::snprintf(label, sizeof label, "%.2f ms", seconds * 1000.0);
    ImGui::TextUnformatted(name);
    ImGui::SameLine(ImGui::GetFontSize() * 6.0f);
    ImGui::ProgressBar(part, {ImGui::GetFontSize() * 9.0f, 0}, label);
    ImGui::SameLine();
    ImGui::Text("%3.0f%%", part * 100.0f);
}

void DrawFigures() {
    State& s = S();
    const ImGuiIO& io = ImGui::GetIO();
    // Top left, under the coin counter, clear of the pause button and the crosshair's middle.
    ImGui::SetNextWindowPos({8.0f, std::floor(io.DisplaySize.y * 0.075f)}, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.78f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    // ImGui wants End after every Begin, even one that returns false.
    if (!ImGui::Begin("Performance", nullptr, flags)) {
        ImGui::End();
        return;
    }
    ImGui::SetWindowFontScale(0.8f);
    const float last =
        s.count > 0
            ? s.frameMs[static_cast<size_t>((s.head - 1 + DevOverlay::kHistory) % DevOverlay::kHistory)]
            : 0.0f;
    ImGui::Text("frame %5.2f ms (%3.0f fps)   worst 1 s %5.2f ms", last, last > 0 ? 1000.0f / last : 0.0f,
                WorstOfLastSecond());
    const float budgetMs = static_cast<float>(DevOverlay::kBudgetSeconds * 1000.0);
    // The scale ends at twice the budget, about 33.3 ms, so the budget line sits at half the
    // graph's height and slower frames are clipped at the top.
    const float top = budgetMs * 2.0f;
    const ImVec2 graph{ImGui::GetFontSize() * 19.0f, ImGui::GetFontSize() * 3.5f};
    ImGui::PlotLines("##frames", &FrameAt, &s, s.count, 0, nullptr, 0.0f, top, graph);
    // The budget line across the graph, at 16.7 ms.
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    const float y = hi.y - (hi.y - lo.y) * (budgetMs / top);
    ImGui::GetWindowDrawList()->AddLine({lo.x, y}, {hi.x, y}, IM_COL32(255, 90, 70, 230), 1.5f);
    ImGui::GetWindowDrawList()->AddText({lo.x + 3.0f, y - ImGui::GetFontSize()}, IM_COL32(255, 120, 100, 255),
                                        "16.7 ms");
    const FrameTimings& t = s.timings;
    ImGui::Text("work %5.2f ms of the frame", t.total * 1000.0);
    Share("physics", t.physics, t.total);
    Share("gameplay", t.gameplay, t.total);
    Share("animation", t.animation, t.total);
    Share("render", t.render, t.total);
    Share("UI", t.ui, t.total);
    Share("other", t.input + t.end, t.total);
    ImGui::Separator();
    if (s.countsDrawCalls)
        ImGui::Text("draw calls    %zu", s.drawCalls);
    else
        ImGui::Text("draw items    %zu", s.drawCalls);
    ImGui::Text("live objects  %zu", s.objects);
    ImGui::Text("bodies        %zu (%zu colliders)", s.bodies, s.colliders);
    if (t.allocations >= 0)
        ImGui::Text("allocations   %ld this frame", t.allocations);
    else
        ImGui::TextUnformatted("allocations   not counted in this build");
    ImGui::End();
}

void DrawToasts() {
    State& s = S();
    const double now = RealNow();
    const ImGuiIO& io = ImGui::GetIO();
    bool any = false;
    // Draw also runs for the figures alone, so without a live note this returns before an empty
    // window would appear.
    for (const ToastLine& t : s.toasts) any = any || t.until > now;
    if (!any) return;
    // The pivot {0.5, 1} pins the window's bottom centre 16 units above the lower screen edge, so
    // it grows upwards as notes are added.
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y - 16.0f}, ImGuiCond_Always,
                            {0.5f, 1.0f});
    ImGui::SetNextWindowBgAlpha(0.85f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("Reloaded", nullptr, flags)) {
        ImGui::PushTextWrapPos(io.DisplaySize.x * 0.9f);
        for (const ToastLine& t : s.toasts) {
            if (t.until <= now) continue;
            ImGui::PushStyleColor(ImGuiCol_Text,
                                  t.error ? ImVec4{1.0f, 0.5f, 0.4f, 1.0f} : ImVec4{0.6f, 1.0f, 0.6f, 1.0f});
            ImGui::TextUnformatted(t.text.c_str());
            ImGui::PopStyleColor();
        }
        ImGui::PopTextWrapPos();
    }
    ImGui::End();
}

void Draw() {
    if (S().shown) DrawFigures();
    DrawToasts();
}

}  // namespace

void DevOverlay::Install() {
    State& s = S();
    if (s.installed) return;
    s.installed = true;
    // Shown from the first frame (screenshots, a profiling session started from a script).
    const char* env = std::getenv("SS_PERF_OVERLAY");
    s.shown = env && std::strcmp(env, "1") == 0;
    ConsoleOverlay::AddPanel({&Wants, &Draw});
    s.reloadListener = AssetReloader::Instance().AddListener([](const AssetReloader::Change& c) {
        if (c.ok)
            Toast("reloaded " + c.path);
        else
            Toast(c.problem, true);
    });
}

void DevOverlay::Uninstall() {
    State& s = S();
    if (!s.installed) return;
    AssetReloader::Instance().RemoveListener(s.reloadListener);
    s.installed = false;
    // With the figures hidden and the notes expired, Wants answers false for the panel that
    // Install registered.
    s.shown = false;
    for (ToastLine& t : s.toasts) t.until = 0;
}

bool DevOverlay::HandleEvent(const SDL_Event& e) {
    if (!S().installed) return false;
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F3) {
        // Key repeats are swallowed without toggling, so holding F3 switches once; the release is
        // swallowed below as well.
        if (!e.key.repeat) SetShown(!IsShown());
        return true;
    }
    return e.type == SDL_KEYUP && e.key.keysym.scancode == SDL_SCANCODE_F3;
}

void DevOverlay::SetShown(bool shown) {
    S().shown = shown && S().installed;
}

bool DevOverlay::IsShown() {
    return S().shown;
}

void DevOverlay::Sample() {
    State& s = S();
    if (!s.installed) return;
    s.frameMs[static_cast<size_t>(s.head)] = Time::UnscaledDeltaTime() * 1000.0f;
    s.frameAt[static_cast<size_t>(s.head)] = RealNow();
    s.head = (s.head + 1) % kHistory;
    s.count = std::min(s.count + 1, kHistory);
    s.timings = Engine::Instance().LastFrameTimings();
    s.objects = internal::ObjectTable::LiveCount();
    // Get is called only when a world exists; without one both counts are 0.
    s.bodies = internal::PhysicsWorld::Exists() ? internal::PhysicsWorld::Get().Bodies().size() : 0;
    s.colliders = internal::PhysicsWorld::Exists() ? internal::PhysicsWorld::Get().Colliders().size() : 0;
    s.drawCalls = 0;
    s.countsDrawCalls = false;
    if (RenderSystem* r = BootedRenderer()) {
        if (auto* gl = dynamic_cast<GlRenderBackend*>(r->Backend())) {
            s.drawCalls = gl->DrawCalls();
            s.countsDrawCalls = true;
        } else {
            s.drawCalls = r->LastStats().drawn;
        }
    }
}

// All notes last equally long, so the one with the earliest `until` is the oldest, and never-used
// slots at 0 go first. A fifth note within three seconds replaces the first.
void DevOverlay::Toast(std::string text, bool error) {
    State& s = S();
    // The oldest note makes room.
    auto slot = std::min_element(s.toasts.begin(), s.toasts.end(),
                                 [](const ToastLine& a, const ToastLine& b) { return a.until < b.until; });
    slot->text = std::move(text);
    slot->error = error;
    slot->until = RealNow() + kToastSeconds;
}

}  // namespace engine
