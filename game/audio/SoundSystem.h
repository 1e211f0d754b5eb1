// SoundSystem: the scene component that owns the sound library and plays sounds by name for the
// SoundPlayer facade. Sound objects are copies of the SoundFx template, made under this object.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/audio/SoundContainer.h"
#include "game/audio/SoundFx.h"

namespace game {

class SoundSystem : public engine::Behaviour {
  public:
    SS_CLASS(SoundSystem, engine::Behaviour)
    SS_FIELDS(_soundFx, _library)

    static constexpr const char* kOldSoundNamePrefix = "OldSoundName_";

    void SetTemplate(SoundFx* fx) { _soundFx.Reset(fx); }
    const SoundFx* Template() const { return _soundFx.Get(); }
    void SetLibrary(ISoundLibrary* library) { _library.Reset(library); }
    bool IsInit() const { return _isInit; }

    void PlaySoundFx(std::string_view soundName);
    void PlayLoopFx(std::string_view key);
    void StopLoop(std::string_view key);
    const SoundContainer* GetRandomContainer(std::string_view name) const;
    void PlayWithEndAction(std::string_view name, std::function<void()> onComplete);
    void PlayNotRepeatSoundFx(std::string_view soundName);
    void PlayNotPlaying(std::string_view soundName);

    // Plays one clip as a one-shot sound object; null when sound effects are off or the clip is empty.
    SoundFx* PlayClip(engine::AudioClip* clip, float volume);
    // Live loops (tests and the developer console).
    size_t LoopCount() const;

    // One-shot sound objects reused (live ones and idle ones).
    size_t OneShotCount() const { return _oneShots.size(); }
    size_t IdleCount() const { return _idle.size(); }

    void WhenCreated() override;
    void EachLateFrame() override;

  private:
    // A one-shot copy of the template: an idle one back in play, or a new one.
    SoundFx* TakeOneShot();
    struct OneShot {
        engine::Ref<SoundFx> fx;
        double until = 0;  // frame time when it goes back (when a copy used to be destroyed)
    };
    struct Playing {
        engine::Ref<SoundFx> fx;
        uint32_t use = 0;
    };
    static engine::AudioClip* RandomClip(const SoundContainer& c);
    SoundFx* NewSoundObject();
    engine::Routine PlayAndWait(engine::Ref<engine::AudioClip> clip, float volume,
                                std::function<void()> onComplete);

    engine::Ref<SoundFx> _soundFx;  // the sound object template
    engine::Ref<ISoundLibrary> _library;
    std::map<std::string, Playing, std::less<>> _playingClips;
    std::vector<OneShot> _oneShots;
    std::vector<engine::Ref<SoundFx>> _idle;
    engine::Ref<engine::Transform> _idleFolder;  // inactive, under this object
    std::map<std::string, engine::Ref<SoundFx>, std::less<>> _fxLoop;
    std::map<std::string, std::vector<SoundContainer>, std::less<>> _nameToSoundList;
    bool _isInit = false;
};

}  // namespace game
