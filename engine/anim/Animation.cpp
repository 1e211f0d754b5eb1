/*
 * Plays clips on a scene object by keeping a list of play states, each with its own time and
 * weight, and mixing them through one ClipPose. Play replaces the list, while CrossFade and
 * CrossFadeQueued steer the weights towards a new clip. Update does the rest for a frame: it
 * starts a queued clip when due, moves times and weights, fires the events passed and writes the
 * blended pose. At most one state has a target weight above zero, which is how the code tells the
 * current clip from those fading out.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"

namespace engine {

// Duplicates are judged by object, not by name, so two clips of one name can both be held; GetClip
// then returns the one added first.
void Animation::AddClip(AnimationClip* c) {
    if (!c) return;
    for (const Ref<AnimationClip>& r : _clips)
        if (r.Get() == c) return;
    _clips.emplace_back(c);
}

// The named list is searched before the default clip, so a listed clip wins over a default clip of
// the same name.
AnimationClip* Animation::GetClip(std::string_view name) const {
    if (name.empty()) return _clip.Get();
    for (const Ref<AnimationClip>& r : _clips)
        if (AnimationClip* c = r.Get(); c && c->Name() == name) return c;
    if (AnimationClip* c = _clip.Get(); c && c->Name() == name) return c;
    return nullptr;
}

Animation::PlayState* Animation::Find(const AnimationClip* c) {
    for (PlayState& s : _states)
        if (s.clip.Get() == c) return &s;
    return nullptr;
}

// An unknown name leaves the current playback and the queue as they were. A known one restarts
// from time 0, even when that clip is already playing.
bool Animation::Play(std::string_view name) {
    AnimationClip* c = GetClip(name);
    if (!c) {
        SS_LOG_WARN("Animation on {}: no clip named \"{}\"",
                    GetSceneObject() ? GetSceneObject()->Name() : "?", name);
        return false;
    }
    _states.clear();
    _queue.clear();
    PlayState s;
    s.clip.Reset(c);
    s.weight = s.targetWeight = 1;
    _states.push_back(s);
    _pose.SetRoot(GetSceneObject());
    return true;
}

void Animation::StartFade(AnimationClip* c, float fadeLength) {
    // Speed is in weight per second: a fade of 0.25 s gives 4. A length of zero or less gives a
    // speed so high that the fade is over in the next ordinary step.
    float speed = fadeLength > 0 ? 1.0f / fadeLength : 1e9f;
    // The wanted clip is marked for fading out here too if it has a state; the lines after the
    // search undo that.
    for (PlayState& s : _states) {
        s.targetWeight = 0;
        s.fadeSpeed = speed;
        s.stopWhenFaded = true;
    }
    PlayState* st = Find(c);
    if (!st) {
        PlayState n;
        n.clip.Reset(c);
        n.weight = 0;
        _states.push_back(n);
        // Taken after push_back, which may move the states in memory.
        st = &_states.back();
    }
    st->targetWeight = 1;
    st->fadeSpeed = speed;
    st->stopWhenFaded = false;
    // A clip that is still partly visible carries on from where it was, so fading back to it does
    // not make the pose jump.
    if (st->weight <= 0) st->time = 0;
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
    AnimationClip* c = GetClip(name);
    if (!c) {
        SS_LOG_WARN("Animation on {}: no clip named \"{}\"",
                    GetSceneObject() ? GetSceneObject()->Name() : "?", name);
        return false;
    }
    _pose.SetRoot(GetSceneObject());
    StartFade(c, fadeLength);
    return true;
}

bool Animation::CrossFadeQueued(std::string_view name, float fadeLength) {
    AnimationClip* c = GetClip(name);
    if (!c) {
        SS_LOG_WARN("Animation on {}: no clip named \"{}\"",
                    GetSceneObject() ? GetSceneObject()->Name() : "?", name);
        return false;
    }
    _pose.SetRoot(GetSceneObject());
    // With nothing playing there is no end to wait for, and Update returns early on an empty state
    // list, so an entry queued then would just sit there.
    if (!IsPlaying()) {
        StartFade(c, fadeLength);
        return true;
    }
    _queue.push_back({Ref<AnimationClip>(c), fadeLength});
    return true;
}

void Animation::Stop() {
    _states.clear();
    _queue.clear();
}

bool Animation::IsPlaying() const {
    // A clip that does not loop stops playing at its end (its last frame holds).
    return std::any_of(_states.begin(), _states.end(), [](const PlayState& s) {
        return s.clip && s.targetWeight > 0 && (s.clip->IsLooping() || s.time < s.clip->Length());
    });
}

// Unlike the overload without a name, this also counts a clip that is fading out, as long as some
// weight is left.
bool Animation::IsPlaying(std::string_view name) const {
    for (const PlayState& s : _states)
        if (s.clip && s.clip->Name() == name && (s.targetWeight > 0 || s.weight > 0) &&
            (s.clip->IsLooping() || s.time < s.clip->Length()))
            return true;
    return false;
}

// The target weight is compared first, so during a cross-fade the incoming clip is reported from
// the start, even at weight 0.
AnimationClip* Animation::CurrentClip() const {
    const PlayState* best = nullptr;
    for (const PlayState& s : _states)
        if (s.clip && (!best || s.targetWeight > best->targetWeight ||
                       (s.targetWeight == best->targetWeight && s.weight > best->weight)))
            best = &s;
    return best ? best->clip.Get() : nullptr;
}

void Animation::WhenEnabled() {
    internal::RegisterAnimated(this);
    // Starts by itself once; disabling and enabling the component again does not restart the clip.
    if (_playAutomatically && !_autoPlayed && _clip) {
        _autoPlayed = true;
        Play();
    }
}

void Animation::WhenDisabled() {
    internal::UnregisterAnimated(this);
}
void Animation::WhenDestroyed() {
    internal::UnregisterAnimated(this);
}

void Animation::Update(float dt) {
    if (_states.empty()) return;
    // An event handler may destroy this component; the reference then reads null and the loop
    // below leaves without touching members.
    Ref<Animation> self(this);
    // The queued clip starts fading in so that it is fully in when the current clip ends.
    if (!_queue.empty()) {
        PlayState* lead = nullptr;
        for (PlayState& s : _states)
            if (s.targetWeight > 0) lead = &s;
        if (!lead || !lead->clip) {
            Queued q = _queue.front();
            _queue.erase(_queue.begin());
            if (q.clip) StartFade(q.clip.Get(), q.fade);
        } else {
            float length = lead->clip->Length();
            float inCycle = length > 0 ? std::fmod(lead->time, length) : 0.0f;
            // A looping clip hands over in the step that reaches the end of its cycle. One that
            // does not loop hands over early by the fade length: at length 2 and fade 0.3, once
            // time + dt reaches 1.7.
            bool ends = lead->clip->IsLooping() ? (length > 0 && inCycle + dt >= length)
                                                : lead->time + dt >= length - _queue.front().fade;
            if (ends) {
                Queued q = _queue.front();
                _queue.erase(_queue.begin());
                if (q.clip) StartFade(q.clip.Get(), q.fade);
            }
        }
    }
    _pose.SetRoot(GetSceneObject());
    _pose.Begin();
    SceneObject* go = GetSceneObject();
    for (size_t i = 0; i < _states.size(); ++i) {
        PlayState& s = _states[i];
        AnimationClip* clip = s.clip.Get();
        if (!clip) continue;
        float length = clip->Length();
        float t0 = s.time, t1 = t0 + dt;
        bool loop = clip->IsLooping();
        // Held at the length, so the last frame stays and, with t1 equal to t0 from then on, no
        // event fires again.
        if (!loop) t1 = std::min(t1, length);
        // Events of the clips that are fading in or fully in.
        if (s.targetWeight > 0 && t1 > t0)
            for (const AnimationEvent& e : clip->Events()) {
                float et = e.time;
                bool hit;
                if (loop && length > 0) {
                    float c0 = std::fmod(t0, length), span = t1 - t0;
                    // The second half covers a step that wraps. With length 1, t0 = 2.9 and dt =
                    // 0.2, c0 is 0.9 and the span runs to 1.1, so an event at 0.05 is hit because
                    // it lies within the first 0.1 of the new cycle.
                    hit = (et > c0 && et <= c0 + span) || (c0 + span > length && et <= c0 + span - length);
                } else {
                    hit = et > t0 && et <= t1;
                }
                if (!hit) continue;
                FireAnimationEvent(go, e, nullptr);
                if (!self) return;
            }
        s.time = t1;
        if (s.weight != s.targetWeight)
            s.weight = Mathf::MoveTowards(s.weight, s.targetWeight, s.fadeSpeed * dt);
        // The stored time keeps growing over the cycles; it is wrapped for sampling alone.
        float sampleTime = loop && length > 0 ? std::fmod(s.time, length) : s.time;
        _pose.Sample(*clip, sampleTime, s.weight);
    }
    // Written once after the clips are sampled, so that they blend instead of overwriting one
    // another.
    _pose.Apply();
    // Clips that faded out, and clips that ended without a loop while nothing is queued, stop.
    std::erase_if(_states, [](const PlayState& s) { return !s.clip || (s.stopWhenFaded && s.weight <= 0); });
}

}  // namespace engine
