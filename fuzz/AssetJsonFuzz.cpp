// Feeds arbitrary bytes to the JSON asset readers (data assets and prefabs) with every type of the
// engine and the game registered, and the shipped assets to resolve references against (seeds:
// the shipped levels, configurations and enemies): every input must end in an object or an
// AssetError, never a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/app/Boot.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "game/GameBoot.h"

using namespace engine;

namespace {
// The engine is booted once, as the game boots it, and shut down at exit as the game is: what the
// inputs left in the caches (the shipped assets they referred to) is freed, so the leak check at
// exit finds only real leaks.
void ShutDownAtExit() {
    game::Shutdown();
}

// The seeds' assets loaded and a frame run once before the exit handler is registered: what they
// create for the rest of the process exists by then and is destroyed only after the shutdown.
void WarmUp() {
    for (const char* path : {"Configs/LevelsConfig", "Configs/PropsConfig", "Configs/AIConfig",
                             "Levels/Campaign/Beach-2", "Prefabs/Enemies/Brawler"})
        try {
            (void)Resources::Load(path);
        } catch (const std::exception&) {
        }
    Engine::Instance().Tick();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetLevel("off");  // unknown-field warnings on every input would drown the fuzzer's output
    RegisterCoreTypes();
    Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
    BootOptions options;  // headless: no window, no saved data, no audio device
    if (!game::Boot(std::move(options))) std::abort();
    SceneLoader::CreateScene("Fuzz");
    WarmUp();
    std::atexit(&ShutDownAtExit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Json j;
    try {
        j = Resources::ParseJson(text);  // the loaders' parser, with its nesting limit
    } catch (const std::exception&) {
        return 0;
    }
    if (!j.is_object()) return 0;
    LoadContext ctx;
    ctx.file = "fuzz.json";
    try {
        if (j.contains("$prefab")) {
            SceneObject* root = Prefabs::Build(j["$prefab"], ctx, nullptr);
            try {
                // A field that does not load leaves the built tree to the caller, as the asset
                // loader finds it.
                Prefabs::ReadComponentFields(ctx);
                Prefabs::Place(root, nullptr, false);
            } catch (...) {
                Object::DestroyImmediate(root);
                throw;
            }
            Object::DestroyImmediate(root);
        } else {
            Reflectable* r = CreateFromJson(j, ctx, &ClassOf<Object>());
            try {
                ReadFields(*r, j, ctx);
            } catch (...) {
                delete r;
                throw;
            }
            delete r;
        }
    } catch (const AssetError&) {
    }
    Engine::Instance().FlushDestroyQueue();
    // A frame lets the scheduler free the routines the input's enemies started (their owners
    // are gone), as the game's next frame would.
    Engine::Instance().Tick();
    return 0;
}
