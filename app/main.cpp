// suction-strike: the game's executable. Windowed or headless runs of the same game code.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "AppOptions.h"
#include "Modules.h"
#include "engine/app/Application.h"
#include "engine/app/Window.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/StateHash.h"
#include "engine/core/Time.h"
#include "game/devtools/BotPlayer.h"
#include "game/devtools/LevelValidator.h"

namespace {

std::string FindAssetsDir(const app::AppOptions& o) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!o.assetsDir.empty()) return o.assetsDir;
    if (fs::is_directory(fs::path(SS_ASSETS_DIR) / "Resources", ec)) return SS_ASSETS_DIR;
    if (char* base = SDL_GetBasePath()) {
        std::string b = base;
        SDL_free(base);
        for (const char* rel : {"assets", "../assets", "../../assets", "../share/suction-strike/assets"})
            if (fs::is_directory(fs::path(b) / rel / "Resources", ec)) return (fs::path(b) / rel).string();
    }
    return SS_ASSETS_DIR;
}

std::string FindDataDir(const app::AppOptions& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    char* pref = SDL_GetPrefPath("", "suction-strike");
    if (!pref) return ".";
    std::string p = pref;
    SDL_free(pref);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    const app::AppOptions& o = *parsed.options;

    engine::Log::SetLevel(o.logLevel);
    engine::Window::SetVersionText(SS_VERSION);
    engine::Application::SetHeadless(o.headless);

    std::string assets = FindAssetsDir(o);
    engine::Resources::SetRoots({assets + "/Resources", std::string(SS_GENERATED_ASSETS_DIR) + "/Resources"});
    engine::SceneLoader::SetScenesRoot(assets + "/Scenes");
    std::error_code ec;
    std::string dataDir = FindDataDir(o);
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::cerr << "suction-strike: cannot use the data folder '" << dataDir << "': " << ec.message()
                  << "\n";
        return 2;
    }
    engine::Application::SetPersistentDataPath(dataDir);

    app::RegisterAllTypes();

    engine::EngineOptions eo;
    eo.headless = o.headless;
    eo.deterministic = o.headless;
    eo.seed = o.seed;
    engine::Engine& eng = engine::Engine::Instance();
    eng.Initialize(eo);

    std::unique_ptr<engine::Window> window;
    if (!o.headless && !o.listSaves) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if ((!driver || !*driver) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            SS_LOG_INFO("no display found: using SDL's offscreen video driver");
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        engine::WindowOptions wo;
        wo.gles = o.gles;
        wo.fullscreen = o.fullscreen;
        try {
            window = engine::Window::Create(wo);
        } catch (const std::exception& e) {
            std::cerr << "suction-strike: cannot open a window: " << e.what() << "\n"
                      << "Run with --headless to play without a window.\n";
            return 1;
        }
    }

    if (!app::StartModules(o, window.get())) {
        app::StopModules();
        return 1;
    }
    if (o.listSaves) {
        app::StopModules();
        return 0;
    }
    if (o.validateLevels) {
        const int rc = game::LevelValidator::Run(std::cout);
        app::StopModules();
        return rc;
    }
    if (o.bot) game::BotPlayer::Install();

    const int64_t frames = o.frames;
    int64_t frame = 0;
    auto nextFrame = std::chrono::steady_clock::now();
    while (!engine::Application::IsQuitRequested() && (frames < 0 || frame < frames)) {
        eng.Tick();
        ++frame;
        if (window) {
            if (!o.screenshot.empty() && frame == frames && !app::SaveScreenshot(o.screenshot)) {
                app::StopModules();
                return 1;
            }
            window->SwapBuffers();
            if (window->QuitRequested()) engine::Application::Quit();
            int fps = engine::Application::TargetFrameRate();
            if (fps > 0) {
                nextFrame += std::chrono::microseconds(1000000 / fps);
                auto now = std::chrono::steady_clock::now();
                if (nextFrame > now)
                    std::this_thread::sleep_until(nextFrame);
                else
                    nextFrame = now;
            }
        }
    }

    if (o.stateHash)
        std::printf("state-hash: %016llx\n", static_cast<unsigned long long>(engine::StateHash::Compute()));
    SS_LOG_INFO("ran {} frames", frame);
    eng.Shutdown();
    app::StopModules();
    window.reset();
    return 0;
}
