/*
 * Turns a sound name into a playing copy of the template. WhenCreated groups the library's entries
 * by key, and a request draws one entry of that key, then one of its clips. One-shots come from
 * TakeOneShot and wait in _oneShots until their time is up, when EachLateFrame resets them and
 * moves them to _idle for the next request. Loops stay outside this cycle: _fxLoop holds them by
 * key until StopLoop.
 */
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
        // Entries that share a key land in one list and become variants of the same sound. They
        // are copied, so later changes to the library don't show here until the next rebuild.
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

// Null when the entry has no clips or the drawn slot is empty; callers must check.
engine::AudioClip* SoundSystem::RandomClip(const SoundContainer& c) {
    if (c.Clips.empty()) return nullptr;
    // A single clip needs no draw: sounds leave the game's random sequence alone where they can.
    if (c.Clips.size() == 1) return c.Clips.front().Get();
    return c.Clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(c.Clips.size())))].Get();
}

// Draws among the entries that share the name. The pointer stays good until WhenCreated clears the
// table.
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

SoundFx* SoundSystem::TakeOneShot() {
    const SoundFx* original = _soundFx.Get();
    if (!original) return nullptr;
    while (!_idle.empty()) {
        SoundFx* fx = _idle.back().Get();
        // Popped before the check, so a destroyed copy leaves the list instead of being met again.
        _idle.pop_back();
        if (!fx || fx->IsDestroyRequested() || fx->GetSceneObject()->IsDestroyRequested()) continue;
        // Where a new copy would stand: the last child of this object (its pose is the template's).
        fx->GetTransform()->SetParent(GetTransform(), false);
        // A new use number tells holders of the earlier use, in PlayNotPlaying and PlayAndWait,
        // that their sound is over.
        fx->BeginUse();
        return fx;
    }
    SoundFx* fx = NewSoundObject();
    if (fx) fx->BeginUse();
    return fx;
}

SoundFx* SoundSystem::PlayClip(engine::AudioClip* clip, float volume) {
    if (!_isInit || !SoundPlayer::SoundEnabled() || !clip) return nullptr;
    SoundFx* fx = TakeOneShot();
    if (!fx) return nullptr;
    const float seconds = fx->PlayOnce(clip, volume);
    // Back to the idle copies when a copy used to be destroyed: at the end of the first frame
    // whose time has reached the clip's end plus the margin.
    _oneShots.push_back({engine::Ref<SoundFx>(fx), engine::Time::FrameTime() + seconds});
    return fx;
}

// Sends finished one-shots back to the idle list and packs the remaining ones to the front in the
// same pass. With a clip of 2 s started at frame time 10, until is 12.1, so the copy goes back in
// the first late frame at or past that time.
void SoundSystem::EachLateFrame() {
    if (_oneShots.empty()) return;
    const double now = engine::Time::FrameTime();
    size_t kept = 0;
    for (size_t i = 0; i < _oneShots.size(); ++i) {
        // Copied out because the packing below writes into the same vector; kept never passes i,
        // so no unread entry is overwritten.
        const OneShot o = _oneShots[i];
        SoundFx* fx = o.fx.Get();
        // A copy that is gone or about to go is dropped from the list and must not become idle.
        if (!fx || fx->GetSceneObject()->IsDestroyRequested()) continue;
        // The tiny tolerance keeps rounding in the sum from holding a copy one frame longer.
        if (o.until > now + 1e-9) {
            _oneShots[kept++] = o;
            continue;
        }
        engine::Transform* folder = _idleFolder.Get();
        if (!folder) {
            engine::SceneObject* idle = engine::SceneObject::Create("Idle sounds", GetTransform());
            // Copies parked under an inactive object are inactive themselves; TakeOneShot wakes
            // them by moving them back under this object.
            idle->SetActive(false);
            folder = idle->GetTransform();
            _idleFolder.Reset(folder);
        }
        // Reset before parking, so the copy leaves play stopped and with the template's settings.
        if (const SoundFx* original = _soundFx.Get()) fx->ResetTo(*original);
        fx->GetTransform()->SetParent(folder, false);
        _idle.emplace_back(fx);
    }
    _oneShots.resize(kept);
}

void SoundSystem::PlaySoundFx(std::string_view soundName) {
    const SoundContainer* c = GetRandomContainer(soundName);
    if (!c) return;
    PlayClip(RandomClip(*c), c->Volume);
}

// Runs at most one loop per key. Loops are new objects, not idle copies, because StopLoop destroys
// them.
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
    // Entries whose object was destroyed elsewhere stay in the map until the next play or stop of
    // that key, so they are skipped here.
    for (const auto& [key, fx] : _fxLoop)
        if (fx) ++n;
    return n;
}

// Avoids playing the same clip twice in a row for one name. The last clip's name is kept in the
// preference store, so it is still known after a restart. With clips a, b and c and b stored, the
// draw is between a and c.
void SoundSystem::PlayNotRepeatSoundFx(std::string_view soundName) {
    const SoundContainer* c = GetRandomContainer(soundName);
    if (!c) return;
    std::vector<engine::AudioClip*> candidates;
    for (const auto& clip : c->Clips)
        if (clip) candidates.push_back(clip.Get());
    if (candidates.empty()) return;
    // A lone clip would be ruled out by its own stored name after the first play, so it takes the
    // plain path.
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

// Skips the request only if the clip drawn now is the one this name is still playing; another clip
// of the same name may overlap it.
void SoundSystem::PlayNotPlaying(std::string_view soundName) {
    if (!_isInit) return;
    // An entry outlives its sound (one per name at most) and is overwritten by the next play.
    const SoundContainer* c = GetRandomContainer(soundName);
    if (!c) return;
    engine::AudioClip* clip = RandomClip(*c);
    auto it = _playingClips.find(soundName);
    if (it != _playingClips.end()) {
        // A reused object that has gone on to another use is no longer this sound.
        SoundFx* fx = it->second.fx.Get();
        if (fx && fx->Use() != it->second.use) fx = nullptr;
        engine::AudioSource* src = fx ? fx->AudioSource.Get() : nullptr;
        if (src && src->Clip() == clip && src->IsPlaying()) return;
    }
    SoundFx* fx = PlayClip(clip, c->Volume);
    // When nothing was played, the entry holds a null object, which the check above treats as not
    // playing.
    const Playing now{engine::Ref<SoundFx>(fx), fx ? fx->Use() : 0};
    if (it != _playingClips.end())
        it->second = now;
    else
        _playingClips.emplace(std::string(soundName), now);
}

void SoundSystem::PlayWithEndAction(std::string_view name, std::function<void()> onComplete) {
    const SoundContainer* c = GetRandomContainer(name);
    // A routine cannot run on an inactive system; the caller still gets its completion.
    if (!c || !IsActiveAndEnabled()) {
        if (onComplete) onComplete();
        return;
    }
    // The routine gets the clip, volume and callback but not the name, whose view may not outlive
    // this call.
    StartRoutine(
        PlayAndWait(engine::Ref<engine::AudioClip>(RandomClip(*c)), c->Volume, std::move(onComplete)));
}

engine::Routine SoundSystem::PlayAndWait(engine::Ref<engine::AudioClip> clip, float volume,
                                         std::function<void()> onComplete) {
    if (!SoundPlayer::SoundEnabled() || !_isInit || !clip) {
        if (onComplete) onComplete();
        co_return;
    }
    SoundFx* taken = TakeOneShot();
    engine::Ref<SoundFx> fx(taken);
    // Remembered because the copy may be handed to another sound while this routine still waits.
    const uint32_t use = taken ? taken->Use() : 0;
    // Listed like any other one-shot, so EachLateFrame takes the copy back; the routine only
    // watches it.
    if (taken) _oneShots.push_back({fx, engine::Time::FrameTime() + taken->PlayOnce(clip.Get(), volume)});
    // Ends when the source stops, the object is destroyed or the copy moves on to another use.
    // Without a copy it ends at once, and the completion still runs.
    while (fx && fx->Use() == use && fx->AudioSource && fx->AudioSource->IsPlaying())
        co_await engine::NextFrame();
    if (onComplete) onComplete();
}

}  // namespace game
