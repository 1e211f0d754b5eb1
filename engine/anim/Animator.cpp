/*
 * Runs one small state machine per controller layer. For each layer, Update fires the events
 * between the old and new play time, stores the new time, samples the clip into the shared pose,
 * calls the state's behaviours and follows `next`; the pose is written once after the last layer.
 * Play and these transitions leave a state through Exit and start one through Enter. Events and
 * behaviours can run code that destroys the animator, so a Ref to itself is tested after such
 * calls before members are touched again.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

void StateExitDestroy::OnStateExit(Animator& animator, int) {
    // Destroys the whole object, not just the animator. This happens on every Exit of the state,
    // so playing another state triggers it as well as the clip's end.
    if (SceneObject* go = animator.GetSceneObject()) Object::Destroy(go);
}

// The first state whose name hash matches wins. Names are hashed on each call, so the cost grows
// with the number of states in the layer.
int AnimatorController::FindState(int layer, int hash) const {
    if (layer < 0 || layer >= static_cast<int>(_layers.size())) return -1;
    const auto& states = _layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (Animator::StringToHash(states[i].name) == hash) return static_cast<int>(i);
    return -1;
}

// Only reports the problem. At run time an unknown `next` leaves the layer without a state once
// the clip ends.
void AnimatorController::OnLoaded() {
    for (const AnimatorLayer& l : _layers)
        for (const AnimatorState& s : l.states) {
            if (!s.next.empty() && s.next != "Exit" &&
                std::none_of(l.states.begin(), l.states.end(),
                             [&](const AnimatorState& o) { return o.name == s.next; }))
                SS_LOG_ERROR("Animator controller {}: state \"{}\" continues to the unknown state \"{}\"",
                             Name(), s.name, s.next);
        }
}

bool AnimatorStateInfo::IsName(const std::string& n) const {
    return Animator::StringToHash(n) == nameHash;
}

// This is 32-bit FNV-1a. The unsigned cast gives bytes above 127 the same hash whether or not char
// is signed, and the multiplication wraps by design of the hash.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Layer states are dropped without calling OnStateExit, and the pose forgets its bindings.
// Clearing _started lets the new defaults play, at once if enabled, otherwise from WhenEnabled.
void Animator::SetController(AnimatorController* c) {
    _controller.Reset(c);
    _layers.clear();
    _pose.Clear();
    _started = false;
    EnsureLayers();
    if (IsActiveAndEnabled()) StartDefaults();
}

int Animator::LayerCount() const {
    AnimatorController* c = _controller.Get();
    return c ? static_cast<int>(c->Layers().size()) : 0;
}

// Matches the play states to the controller's layer count. Layers that remain keep their state and
// time, new ones start with no state. Code that indexes _layers by controller layer relies on this
// having run.
void Animator::EnsureLayers() {
    AnimatorController* c = _controller.Get();
    size_t n = c ? c->Layers().size() : 0;
    if (_layers.size() != n) _layers.resize(n);
    if (GetSceneObject()) _pose.SetRoot(GetSceneObject());
}

// Null means no controller, a bad layer or no current state. The pointer goes into the
// controller's own vector, so it is valid only while that layer's states are not added, removed or
// moved.
const AnimatorState* Animator::StateOf(int layer) const {
    AnimatorController* c = _controller.Get();
    if (!c || layer < 0 || layer >= static_cast<int>(_layers.size())) return nullptr;
    int s = _layers[static_cast<size_t>(layer)].state;
    const auto& states = c->Layers()[static_cast<size_t>(layer)].states;
    return s >= 0 && s < static_cast<int>(states.size()) ? &states[static_cast<size_t>(s)] : nullptr;
}

void Animator::Exit(int layer) {
    const AnimatorState* st = StateOf(layer);
    LayerState& ls = _layers[static_cast<size_t>(layer)];
    // Cleared before the hooks run, so HasState is already false inside OnStateExit; `st` was
    // fetched first for that reason.
    ls.state = -1;
    if (!st) return;
    Ref<Animator> self(this);
    for (const Poly<AnimatorStateBehaviour>& b : st->behaviours) {
        if (b) b->OnStateExit(*this, layer);
        if (!self) return;
    }
}

void Animator::Enter(int layer, int state, float time) {
    LayerState& ls = _layers[static_cast<size_t>(layer)];
    ls.state = state;
    ls.time = time;
    // Tells the next Update to include events exactly at the start time, such as one at 0 for a
    // state entered at 0. All fields are set before the hooks, which therefore see the new state.
    ls.entered = true;
    const AnimatorState* st = StateOf(layer);
    if (!st) return;
    Ref<Animator> self(this);
    for (const Poly<AnimatorStateBehaviour>& b : st->behaviours) {
        if (b) b->OnStateEnter(*this, layer);
        if (!self) return;
    }
}

void Animator::Play(std::string_view name, int layer, float normalizedTime) {
    Play(StringToHash(name), layer, normalizedTime);
}

void Animator::Play(int hash, int layer, float normalizedTime) {
    EnsureLayers();
    AnimatorController* c = _controller.Get();
    if (!c) {
        SS_LOG_WARN("Animator on {}: no controller to play a state of",
                    GetSceneObject() ? GetSceneObject()->Name() : "?");
        return;
    }
    if (layer < 0 || layer >= static_cast<int>(_layers.size())) {
        SS_LOG_WARN("Animator on {}: no layer {}", GetSceneObject()->Name(), layer);
        return;
    }
    int s = c->FindState(layer, hash);
    if (s < 0) {
        SS_LOG_WARN("Animator on {}: layer {} has no state with hash {}", GetSceneObject()->Name(), layer,
                    hash);
        return;
    }
    // An explicit Play counts as the start, so a later StartDefaults does nothing, for the other
    // layers too.
    _started = true;
    LayerState& ls = _layers[static_cast<size_t>(layer)];
    // kKeepTime is NaN, which is unequal even to itself, so only isnan can detect it.
    if (std::isnan(normalizedTime)) {
        if (ls.state == s) return;  // the state already plays: it keeps going
        normalizedTime = 0;
    }
    const AnimatorState& st = c->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(s)];
    float length = st.clip ? st.clip->Length() : 0.0f;
    Ref<Animator> self(this);
    // Giving a time restarts even the state that already plays, with its exit and enter hooks.
    if (ls.state >= 0) Exit(layer);
    if (!self) return;
    // Turns the fraction into seconds: 0.5 of a 2 s clip starts at 1 s. Without a clip the time is
    // 0.
    Enter(layer, s, normalizedTime * length);
}

bool Animator::HasState(int layer) const {
    return layer >= 0 && layer < static_cast<int>(_layers.size()) &&
           _layers[static_cast<size_t>(layer)].state >= 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    const AnimatorState* st = StateOf(layer);
    if (!st) return info;
    info.nameHash = StringToHash(st->name);
    info.length = st->clip ? st->clip->Length() : 0.0f;
    float t = _layers[static_cast<size_t>(layer)].time;
    // A state without a clip, or with one of zero length, reports 1, the same as a finished clip.
    info.normalizedTime = info.length > 0 ? t / info.length : 1.0f;
    return info;
}

bool Animator::IsInState(int hash, int layer) const {
    const AnimatorState* st = StateOf(layer);
    return st && StringToHash(st->name) == hash;
}

void Animator::AddEventListener(const std::string& fn, AnimationEventCallback cb) {
    _callbacks[fn].push_back(std::move(cb));
}
void Animator::RemoveEventListeners(const std::string& fn) {
    _callbacks.erase(fn);
}

void Animator::WhenCreated() {
    EnsureLayers();
}

void Animator::WhenEnabled() {
    EnsureLayers();
    internal::RegisterAnimated(this);
    StartDefaults();
}

// An animator starts its layers' default states when it first runs, so a placed object is already animated.
void Animator::StartDefaults() {
    // _started survives disabling, so an animator that is enabled again resumes its states and
    // times instead of restarting them.
    if (!_started && _controller) {
        _started = true;
        if (AnimatorController* c = _controller.Get())
            for (size_t l = 0; l < c->Layers().size(); ++l) {
                const AnimatorLayer& layer = c->Layers()[l];
                // A layer that already has a state is left alone.
                if (!layer.defaultState.empty() && _layers[l].state < 0)
                    Play(layer.defaultState, static_cast<int>(l), 0.0f);
            }
    }
}

void Animator::WhenDisabled() {
    internal::UnregisterAnimated(this);
}
void Animator::WhenDestroyed() {
    internal::UnregisterAnimated(this);
}

// A dt of 0, as Evaluate passes, still samples the pose and can fire the start events of a state
// just entered.
void Animator::Update(float dt) {
    AnimatorController* c = _controller.Get();
    if (!c) return;
    EnsureLayers();
    Ref<Animator> self(this);
    SceneObject* go = GetSceneObject();
    _pose.Begin();
    for (size_t l = 0; l < _layers.size(); ++l) {
        const int layer = static_cast<int>(l);
        const AnimatorState* st = StateOf(layer);
        if (!st) continue;
        AnimationClip* clip = st->clip.Get();
        float length = clip ? clip->Length() : 0.0f;
        bool loop = clip && clip->IsLooping();
        LayerState& ls = _layers[l];
        float t0 = ls.time;
        float step = dt * st->speed * _speed;
        float t1 = t0 + step;
        // Events the play head passes (forward play), cycle by cycle for loops. A state entered
        // since the last update also fires the events at its start time.
        bool interrupted = false;
        if (clip && length > 0 && !clip->Events().empty() && (step > 0 || ls.entered)) {
            float end = loop ? t1 : std::min(t1, length);
            float from = t0;
            // A loop that stopped exactly on a cycle boundary last time has not yet fired the
            // events at time 0 of the new cycle, so the boundary counts now.
            bool inclusive = ls.entered || (loop && from > 0 && std::fmod(from, length) == 0.0f);
            while (!interrupted) {
                // Splits the step at cycle ends. For a 1 s loop going from 0.9 to 1.2, the first
                // pass covers 0.9 to 1.0 and the second 1.0 to 1.2, where an event at 0.1 becomes
                // 1.1 and fires.
                float cycle = loop ? std::floor(from / length) * length : 0.0f;
                float to = loop ? std::min(end, cycle + length) : end;
                for (const AnimationEvent& e : clip->Events()) {
                    float et = cycle + e.time;
                    if (!((inclusive ? et >= from : et > from) && et <= to)) continue;
                    FireAnimationEvent(go, e, &_callbacks);
                    // The event may have destroyed us or played another state: this layer is done.
                    if (!self || StateOf(layer) != st || _layers[l].time != t0) {
                        interrupted = true;
                        break;
                    }
                }
                if (!loop || to >= end) break;
                from = to;
                inclusive = true;
            }
        }
        if (!self) return;
        // The time and entered flag stay as the event's own Play left them, and this layer adds
        // nothing to the pose in this update.
        if (interrupted) continue;
        ls.entered = false;
        // A loop's time keeps growing, so completed cycles can be counted; a clip that does not
        // loop stops at its length and holds its last frame.
        ls.time = loop || length <= 0 ? t1 : std::min(t1, length);
        if (clip) {
            float sampleTime = loop && length > 0 ? std::fmod(ls.time, length) : ls.time;
            _pose.Sample(*clip, sampleTime, 1.0f);
        }
        for (const Poly<AnimatorStateBehaviour>& b : st->behaviours) {
            if (b) b->OnStateUpdate(*this, layer);
            if (!self) return;
        }
        // A state without a clip has length 0, so with a `next` it moves on in its first forward
        // update.
        if (!loop && t1 >= length && !st->next.empty()) {
            if (st->next == "Exit") {
                Exit(layer);
                if (!self) return;
            } else {
                int n = c->FindState(layer, StringToHash(st->next));
                // Carries the overshoot along: if a 1 s clip reaches 1.05, the next state starts
                // at 0.05 s. That state is first sampled in the next Update; this one still shows
                // the end of the old clip.
                float over = std::max(0.0f, t1 - length);
                Exit(layer);
                if (!self) return;
                if (n >= 0) Enter(layer, n, over);
            }
        }
    }
    // Reached only if the animator outlived all callbacks; the early returns above leave the pose
    // unwritten.
    _pose.Apply();
}

}  // namespace engine
