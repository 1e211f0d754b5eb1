// Animation: the simple clip player. It holds named clips, plays one, cross-fades between them and can
// queue a clip to fade in when the current one ends.
//
// Index
//   _clip (played at start when _playAutomatically), _clips (the named clips; a clip's name is its
//   asset name), Play, CrossFade, CrossFadeQueued, Stop, IsPlaying, Update(dt)
#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class Animation : public Behaviour {
  public:
    SS_CLASS(Animation, Behaviour)
    SS_FIELDS(_clip, _clips, _playAutomatically)
    SS_METHOD_LIST(b.template Method<static_cast<bool (Self::*)(std::string)>(&Self::PlayNamed)>("Play");
                   b.template Method<&Self::Stop>("Stop");)

    AnimationClip* Clip() const { return _clip.Get(); }
    void SetClip(AnimationClip* c) { _clip.Reset(c); }
    void AddClip(AnimationClip* c);
    AnimationClip* GetClip(std::string_view name) const;
    int ClipCount() const { return static_cast<int>(_clips.size()); }

    // Plays a clip at once (empty name: the default clip); false when there is no such clip.
    bool Play(std::string_view name = {});
    bool PlayNamed(std::string name) { return Play(name); }
    // Fades the clip in and every other out over fadeLength seconds.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    // Fades the clip in when the current clip ends (at the end of its cycle if it loops).
    bool CrossFadeQueued(std::string_view name, float fadeLength = 0.3f);
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;
    // The clip with the most weight.
    AnimationClip* CurrentClip() const;

    void Update(float dt);

    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

  private:
    struct PlayState {
        Ref<AnimationClip> clip;
        float time = 0;
        float weight = 0, targetWeight = 1, fadeSpeed = 0;  // weight per second
        bool stopWhenFaded = false;
    };
    struct Queued {
        Ref<AnimationClip> clip;
        float fade = 0.3f;
    };
    PlayState* Find(const AnimationClip* c);
    void StartFade(AnimationClip* c, float fadeLength);

    Ref<AnimationClip> _clip;
    std::vector<Ref<AnimationClip>> _clips;
    bool _playAutomatically = true;

    std::vector<PlayState> _states;
    std::vector<Queued> _queue;
    ClipPose _pose;
    bool _autoPlayed = false;
};

}  // namespace engine
