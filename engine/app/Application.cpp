/*
 * Drives the frame loop on the desktop and in the browser, hands web addresses to the system, and
 * runs the start-up hooks once. The loop, the address opener and the hook list each live in a
 * function-local static, built on first use. RunFrameLoop fills the loop state before the first
 * Step, and Finish runs after the frame callback has returned false.
 */
#include "engine/app/Application.h"

#include <chrono>
#include <thread>
#include <vector>

#include "engine/app/Window.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {
std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}
}  // namespace

bool Application::IsWebAddress(const std::string& url) {
    return Window::IsWebAddress(url);
}

bool Application::OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        SS_LOG_WARN("refusing to open '{}': only http and https addresses are opened", url);
        return false;
    }
    // Comes after the address check, so a replacement opener sees only accepted addresses, and
    // before the headless test, so it also works in headless runs.
    if (Opener()) return Opener()(url);
    if (s_headless) {
        SS_LOG_INFO("headless run: would open {}", url);
        return true;
    }
    return Window::OpenURL(url);
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    Opener() = std::move(opener);
}

const std::string& Application::Version() {
    return s_version;
}

namespace {
struct FrameLoop {
    std::function<bool()> frame;
    std::function<int()> finish;
    bool paced = true;
    // Time spent inside the frames (not waiting between them), for the run's closing line.
    int64_t frames = 0;
    double work = 0;

    // The final call, which returns false, adds its time to work but is not counted as a frame.
    bool Step() {
        const double start = WallClock::StopwatchSeconds();
        const bool more = frame();
        work += WallClock::StopwatchSeconds() - start;
        if (more) ++frames;
        return more;
    }
    int Finish() {
        const double ms = work * 1000.0;
        // For example, 0.5 s of work over 100 frames logs 5.000 ms; a run with no counted frame
        // logs 0.
        SS_LOG_INFO("frame loop: {} frames, {:.3f} ms of work per frame", frames,
                    frames > 0 ? ms / static_cast<double>(frames) : 0.0);
        return finish();
    }
};
// Static because the browser callback takes no arguments and has to find the loop by itself.
FrameLoop& Loop() {
    static FrameLoop loop;
    return loop;
}

#ifdef __EMSCRIPTEN__
void BrowserFrame() {
    FrameLoop& loop = Loop();
    // An unpaced run (headless) goes as fast as the page can, not at the display's rate.
    if (loop.frames == 0 && !loop.paced) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    if (loop.Step()) return;
    emscripten_cancel_main_loop();
    loop.Finish();
    EM_ASM({
        if (Module['onGameEnded']) Module['onGameEnded']();
    });
}
#endif
}  // namespace

int Application::RunFrameLoop(std::function<bool()> frame, std::function<int()> finish, bool paced) {
    FrameLoop& loop = Loop();
    loop = FrameLoop{};
    loop.frame = std::move(frame);
    loop.finish = std::move(finish);
    loop.paced = paced;
#ifdef __EMSCRIPTEN__
    // The browser calls the frames; the page stays up after the last one.
    emscripten_set_main_loop(&BrowserFrame, 0, 1);
    return 0;
#else
    double next = WallClock::StopwatchSeconds();
    while (loop.Step()) {
        // Read on every pass, so a new cap takes effect during the run.
        const int fps = s_targetFrameRate;
        if (!paced || fps <= 0 || s_quitRequested) continue;  // a quit does not wait for the next frame
        // Adds to the planned time, not to now, so small sleep errors do not pile up. At 50 fps, a
        // 5 ms frame leaves about 15 ms to sleep.
        next += 1.0 / fps;
        const double now = WallClock::StopwatchSeconds();
        // A late frame restarts the schedule from now, so no burst of unpaced frames follows to
        // catch up.
        if (next > now)
            std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
        else
            next = now;
    }
    return loop.Finish();
#endif
}

namespace {
struct StartupHooks {
    std::vector<std::function<void()>> hooks;
    bool ran = false;
};
StartupHooks& Startup() {
    static StartupHooks s;
    return s;
}
}  // namespace

void Application::AddStartupHook(std::function<void()> hook) {
    // Calling an empty std::function would throw.
    if (!hook) return;
    if (Startup().ran) {
        hook();
        return;
    }
    Startup().hooks.push_back(std::move(hook));
}

void Application::RunStartupHooks() {
    StartupHooks& s = Startup();
    if (s.ran) return;
    s.ran = true;
    // A hook may add another: it runs at once (ran is already set).
    std::vector<std::function<void()>> hooks;
    // Moves the list out, so the hooks are released when this call ends.
    hooks.swap(s.hooks);
    for (auto& h : hooks) h();
}

bool Application::StartupHooksRan() {
    return Startup().ran;
}

// The headless flag, version text and data path keep their values.
void Application::ResetForTests() {
    s_targetFrameRate = -1;
    s_quitRequested = false;
    s_exitCode = 0;
    s_development = false;
    Opener() = nullptr;
    Startup().hooks.clear();
    Startup().ran = false;
}

}  // namespace engine
