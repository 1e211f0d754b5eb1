// Cost of one sound effect played by name through the facade (pick, copy of the sound object
// template, start, removal), against the pieces under it measured in the same run: copying and
// removing the template alone, and starting and halting a mixer channel directly.
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/audio/AudioTypes.h"
#include "game/audio/SoundFx.h"
#include "game/audio/SoundPlayer.h"
#include "game/audio/SoundSystem.h"

namespace {

struct World {
    World() {
        engine::RegisterCoreTypes();
        engine::RegisterAudioTypes();
        game::RegisterAudioTypes();
        engine::Engine::Instance().Initialize({});
        engine::Resources::SetRoots(
            {std::string(SS_ASSETS_DIR) + "/Resources", std::string(SS_BUILD_DIR) + "/assets/Resources"});
        engine::SceneLoader::CreateScene("Bench");
        engine::AudioSystem::Initialize({.headless = true});
        auto* prefab = engine::Resources::Load<engine::SceneObject>("Prefabs/Audio/SoundSystem");
        system = prefab ? engine::Instantiate(prefab)->GetComponent<game::SoundSystem>() : nullptr;
        fxTemplate = engine::Resources::Load<engine::SceneObject>("Prefabs/Audio/SoundFx");
        click = engine::Resources::Load<engine::AudioClip>("Sounds/Click");
    }
    game::SoundSystem* system = nullptr;
    engine::SceneObject* fxTemplate = nullptr;
    engine::AudioClip* click = nullptr;
};

World& W() {
    static World w;
    return w;
}

// Removes the newest sound object at once so the scene stays the same size between iterations.
void RemoveNewest() {
    engine::Transform* t = W().system->GetTransform();
    if (t->ChildCount() > 0)
        engine::Object::DestroyImmediate(t->GetChild(t->ChildCount() - 1)->GetSceneObject());
}

void BM_PlaySoundFxByName(benchmark::State& state) {
    if (!W().system || !W().click) {
        state.SkipWithError("the sound assets are missing (build the 'sounds' target)");
        return;
    }
    for (auto _ : state) {
        game::SoundPlayer::PlaySoundFx("Click");
        RemoveNewest();
    }
}
BENCHMARK(BM_PlaySoundFxByName);

void BM_CopyTemplateOnly(benchmark::State& state) {
    if (!W().fxTemplate) {
        state.SkipWithError("Prefabs/Audio/SoundFx is missing");
        return;
    }
    for (auto _ : state) {
        engine::SceneObject* go = engine::Instantiate(W().fxTemplate, W().system->GetTransform());
        benchmark::DoNotOptimize(go);
        engine::Object::DestroyImmediate(go);
    }
}
BENCHMARK(BM_CopyTemplateOnly);

void BM_MixerChannelOnly(benchmark::State& state) {
    if (!W().click) {
        state.SkipWithError("Sounds/Click is missing");
        return;
    }
    for (auto _ : state) {
        int ch = Mix_PlayChannel(-1, W().click->Chunk(), 0);
        benchmark::DoNotOptimize(ch);
        Mix_HaltChannel(ch);
    }
}
BENCHMARK(BM_MixerChannelOnly);

}  // namespace

BENCHMARK_MAIN();
