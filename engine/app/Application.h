// Application services: the frame loop, frame rate cap, quit, opening web addresses, the version text,
// whether this run is headless, and the start-up hooks.
//
// Start-up hooks: the game registers its set-up (AppSetup: services, pools, saved settings) with
// AddStartupHook before the app starts; the app calls RunStartupHooks once, after the engine
// modules are started and before the first scene loads. Hooks run in the order they were added,
// once per run (a second RunStartupHooks does nothing; a hook added afterwards runs at once).
#pragma once

#include <functional>
#include <string>

namespace engine {

class Application {
  public:
    // Runs `frame` once per frame until it returns false, then `finish`, whose value is the run's
    // exit status. On the desktop this is a loop that, when `paced`, waits to keep to
    // TargetFrameRate, and returns finish's value. In a browser each frame is one callback of the
    // page's animation frame: this call never returns, and `finish` runs from the last callback.
    static int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish, bool paced);

    // Frames per second the frame loop is capped at; -1 means uncapped (headless runs never wait).
    static int TargetFrameRate() { return s_targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_targetFrameRate = fps; }

    // Asks the frame loop to stop after the current frame.
    static void Quit() { s_quitRequested = true; }
    static bool IsQuitRequested() { return s_quitRequested; }
    // Stops like Quit, and the process ends with `code` (a run that met an error ends with 1).
    static void QuitWithError(int code = 1) {
        s_exitCode = code;
        s_quitRequested = true;
    }
    static int ExitCode() { return s_exitCode; }
    // Drops a pending stop and its exit code: a test's next run of the game starts afresh.
    static void CancelQuit() {
        s_quitRequested = false;
        s_exitCode = 0;
    }

    // Opens an http or https address in the system's browser; anything else is refused and logged.
    // Returns whether the address was handed to the system.
    static bool OpenURL(const std::string& url);
    // True when `url` is an http:// or https:// address with a host and no control characters.
    static bool IsWebAddress(const std::string& url);
    // Replaces the system hand-off (tests).
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);

    static const std::string& Version();
    static void SetVersion(std::string v) { s_version = std::move(v); }
    static bool IsHeadless() { return s_headless; }
    static void SetHeadless(bool h) { s_headless = h; }
    // A development run (--dev): developer tools may switch themselves on. Release runs are not.
    static bool IsDevelopmentBuild() { return s_development; }
    static void SetDevelopmentBuild(bool on) { s_development = on; }
    // Folder for saved data (the preference store lives here).
    static const std::string& PersistentDataPath() { return s_dataPath; }
    static void SetPersistentDataPath(std::string p) { s_dataPath = std::move(p); }
    static void AddStartupHook(std::function<void()> hook);
    static void RunStartupHooks();
    static bool StartupHooksRan();
    static void ResetForTests();

  private:
    static inline int s_targetFrameRate = -1;
    static inline bool s_quitRequested = false;
    static inline int s_exitCode = 0;
    static inline bool s_headless = true;
    static inline bool s_development = false;
    static inline std::string s_version = SS_VERSION;
    static inline std::string s_dataPath;
};

}  // namespace engine
