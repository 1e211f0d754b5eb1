// Feeds arbitrary bytes to the JSON asset readers (data assets and prefabs) with every type of the
// engine and the game registered, and the shipped assets to resolve references against (seeds:
// the shipped levels, configurations and enemies): every input must end in an object or an
// AssetError, never a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "game/GameTypes.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        RegisterCoreTypes();
        game::RegisterAllTypes();
        Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        Log::SetLevel("off");  // unknown-field warnings on every input would drown the fuzzer's output
        Engine::Instance().Initialize({});
        SceneLoader::CreateScene("Fuzz");
        return true;
    }();
    (void)init;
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
            Prefabs::ReadComponentFields(ctx);
            Prefabs::Place(root, nullptr, false);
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
