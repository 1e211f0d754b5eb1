#include "game/audio/SoundSystem.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "game/audio/SoundPlayer.h"

namespace game {

void SoundSystem::WhenCreated() {
    _nameToSoundList.clear();
    if (ISoundLibrary* lib = _library.Get()) {
        for (const SoundContainer& c : lib->GetAllSound()) _nameToSoundList[c.Key].push_back(c);
    } else {
        SS_LOG_WARN("SoundSystem on '{}' has no sound library; every sound stays silent",
                    GetSceneObject()->Name());
    }
    if (!_soundFx)
        SS_LOG_WARN("SoundSystem on '{}' has no sound object template; every sound stays silent",
                    GetSceneObject()->Name());
    SoundPlayer::Initialize(this);
    _isInit = true;
}

engine::AudioClip* SoundSystem::RandomClip(const SoundContainer& c) {
    if (c.Clips.empty()) return nullptr;
    // A single clip needs no draw: sounds leave the game's random sequence alone where they can.
    if (c.Clips.size() == 1) return c.Clips.front().Get();
    return c.Clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(c.Clips.size())))].Get();
}

const SoundContainer* SoundSystem::GetRandomContainer(std::string_view name) const {
    if (!_isInit) return nullptr;
    auto it = _nameToSoundList.find(name);
    if (it == _nameToSoundList.end() || it->second.empty()) return nullptr;
    return &it->second[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(it->second.size())))];
}

SoundFx* SoundSystem::NewSoundObject() {
    if (!_soundFx) return nullptr;
    return engine::Instantiate(_soundFx.Get(), GetTransform());
}

SoundFx* SoundSystem::PlayClip(engine::AudioClip* clip, float volume) {
    if (!_isInit || !SoundPlayer::SoundEnabled() || !clip) return nullptr;
    SoundFx* fx = NewSoundObject();
    if (fx) fx->Play(clip, volume);
    return fx;
}

void SoundSystem::PlaySoundFx(std::string_view soundName) {
    const SoundContainer* c = GetRandomContainer(soundName);
    if (!c) return;
    PlayClip(RandomClip(*c), c->Volume);
}

void SoundSystem::PlayLoopFx(std::string_view key) {
    const SoundContainer* c = GetRandomContainer(key);
    if (!c) return;
    engine::AudioClip* clip = RandomClip(*c);
    if (!SoundPlayer::SoundEnabled() || !clip) return;
    auto it = _fxLoop.find(key);
    if (it != _fxLoop.end()) {
        if (it->second) return;  // this key loops already
        _fxLoop.erase(it);       // its object went away (a scene change): start afresh
    }
    SoundFx* fx = NewSoundObject();
    if (!fx) return;
    fx->PlayLoop(clip, c->Volume);
    _fxLoop.emplace(std::string(key), engine::Ref<SoundFx>(fx));
}

void SoundSystem::StopLoop(std::string_view key) {
    if (!_isInit) return;
    auto it = _fxLoop.find(key);
    if (it == _fxLoop.end()) return;
    if (SoundFx* fx = it->second.Get()) fx->StopLoop();
    _fxLoop.erase(it);
}

size_t SoundSystem::LoopCount() const {
    size_t n = 0;
    for (const auto& [key, fx] : _fxLoop)
        if (fx) ++n;
    return n;
}

void SoundSystem::PlayNotRepeatSoundFx(std::string_view soundName) {
    const SoundContainer* c = GetRandomContainer(soundName);
    if (!c) return;
    std::vector<engine::AudioClip*> candidates;
    for (const auto& clip : c->Clips)
        if (clip) candidates.push_back(clip.Get());
    if (candidates.empty()) return;
    if (candidates.size() < 2) {
        PlaySoundFx(soundName);
        return;
    }
    const std::string key = std::string(kOldSoundNamePrefix) + std::string(soundName);
    const std::string last = engine::Preferences::GetString(key, "_");
    std::vector<engine::AudioClip*> fresh;
    for (engine::AudioClip* clip : candidates)
        if (clip->Name() != last) fresh.push_back(clip);
    if (fresh.empty()) return;
    engine::AudioClip* pick =
        fresh[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(fresh.size())))];
    engine::Preferences::SetString(key, pick->Name());
    PlayClip(pick, c->Volume);
}

void SoundSystem::PlayNotPlaying(std::string_view soundName) {
    if (!_isInit) return;
    std::erase_if(_playingClips, [](const auto& entry) { return !entry.second; });
    const SoundContainer* c = GetRandomContainer(soundName);
    if (!c) return;
    engine::AudioClip* clip = RandomClip(*c);
    auto it = _playingClips.find(soundName);
    if (it != _playingClips.end()) {
        SoundFx* fx = it->second.Get();
        engine::AudioSource* src = fx ? fx->AudioSource.Get() : nullptr;
        if (src && src->Clip() == clip && src->IsPlaying()) return;
    }
    _playingClips.insert_or_assign(std::string(soundName), engine::Ref<SoundFx>(PlayClip(clip, c->Volume)));
}

void SoundSystem::PlayWithEndAction(std::string_view name, std::function<void()> onComplete) {
    const SoundContainer* c = GetRandomContainer(name);
    // A routine cannot run on an inactive system; the caller still gets its completion.
    if (!c || !IsActiveAndEnabled()) {
        if (onComplete) onComplete();
        return;
    }
    StartRoutine(
        PlayAndWait(engine::Ref<engine::AudioClip>(RandomClip(*c)), c->Volume, std::move(onComplete)));
}

engine::Routine SoundSystem::PlayAndWait(engine::Ref<engine::AudioClip> clip, float volume,
                                         std::function<void()> onComplete) {
    if (!SoundPlayer::SoundEnabled() || !_isInit || !clip) {
        if (onComplete) onComplete();
        co_return;
    }
    engine::Ref<SoundFx> fx(NewSoundObject());
    if (fx) fx->Play(clip.Get(), volume);
    while (fx && fx->AudioSource && fx->AudioSource->IsPlaying()) co_await engine::NextFrame();
    if (onComplete) onComplete();
}

}  // namespace game
