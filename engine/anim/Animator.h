// Animator: plays the states of an AnimatorController asset, one state at a time per layer.
//
// Index
//   AnimatorController     JSON asset: layers of states ("$type": "AnimatorController")
//     {"_layers": [{"name": "Base", "defaultState": "Idle", "states": [
//        {"name": "Idle", "clip": "Animations/Idle", "speed": 1},
//        {"name": "Attack", "clip": "Animations/Attack", "next": "Idle"},
//        {"name": "Pop", "clip": "Animations/Pop", "next": "Exit", "behaviours": [{"$type":
//        "StateExitDestroy"}]}]}]}
//     "next": the state that follows when a clip that does not loop ends ("Exit": the layer stops;
//     none: the last frame holds). Layers are applied in order; a later layer overrides what it animates.
//   AnimatorStateBehaviour OnStateEnter / OnStateUpdate / OnStateExit hooks on a state
//   StateExitDestroy       destroys the animated object when its state exits
//   Animator::StringToHash the hash of a state name (stable between runs)
//   Animator::Play         by name or hash, on a layer, from a normalised time (NaN: from the start
//                          unless that state already plays, which then keeps going)
//   Speed / SetSpeed, Enabled / SetEnabled, UpdateMode (scaled or unscaled time)
//   AddEventListener       a callback for animation events by function name (events also call
//                          reflected methods of the object's components)
//   Update(dt)             advances by dt seconds (the AnimationSystem does it each frame)
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class Animator;

class AnimatorStateBehaviour : public Reflectable {
  public:
    SS_CLASS(AnimatorStateBehaviour, Reflectable)
    SS_FIELDS()
    virtual void OnStateEnter(Animator& animator, int layer) {
        (void)animator;
        (void)layer;
    }
    virtual void OnStateUpdate(Animator& animator, int layer) {
        (void)animator;
        (void)layer;
    }
    virtual void OnStateExit(Animator& animator, int layer) {
        (void)animator;
        (void)layer;
    }
};

class StateExitDestroy : public AnimatorStateBehaviour {
  public:
    SS_CLASS(StateExitDestroy, AnimatorStateBehaviour)
    SS_FIELDS()
    void OnStateExit(Animator& animator, int layer) override;
};

struct AnimatorState : public Reflectable {
    SS_CLASS(AnimatorState, Reflectable)
    SS_FIELDS(name, clip, speed, next, behaviours)
    std::string name;
    Ref<AnimationClip> clip;
    float speed = 1;
    std::string next;
    std::vector<Poly<AnimatorStateBehaviour>> behaviours;
};

struct AnimatorLayer : public Reflectable {
    SS_CLASS(AnimatorLayer, Reflectable)
    SS_FIELDS(name, defaultState, states)
    std::string name;
    std::string defaultState;
    std::vector<AnimatorState> states;
};

class AnimatorController : public DataAsset {
  public:
    SS_CLASS(AnimatorController, DataAsset)
    SS_FIELDS(_layers)
    std::vector<AnimatorLayer>& Layers() { return _layers; }
    const std::vector<AnimatorLayer>& Layers() const { return _layers; }
    // Index of the state with that name hash in a layer, or -1.
    int FindState(int layer, int hash) const;
    void OnLoaded() override;

  private:
    std::vector<AnimatorLayer> _layers;
};

struct AnimatorStateInfo {
    int nameHash = 0;
    float normalizedTime = 0;  // whole part: completed loops
    float length = 0;
    bool IsName(const std::string& n) const;
};

class Animator : public Behaviour {
  public:
    enum class UpdateMode { Normal, UnscaledTime };
    SS_CLASS(Animator, Behaviour)
    SS_FIELDS(_controller, _speed, _updateMode)
    SS_METHOD_LIST(b.template Method<static_cast<void (Self::*)(std::string)>(&Self::PlayState)>("Play");
                   b.template Method<&Self::SetSpeed>("SetSpeed");)

    static int StringToHash(std::string_view name);

    AnimatorController* Controller() const { return _controller.Get(); }
    void SetController(AnimatorController* c);
    float Speed() const { return _speed; }
    void SetSpeed(float s) { _speed = s; }
    UpdateMode GetUpdateMode() const { return _updateMode; }
    void SetUpdateMode(UpdateMode m) { _updateMode = m; }

    static constexpr float kKeepTime = std::numeric_limits<float>::quiet_NaN();
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = kKeepTime);
    void Play(int stateHash, int layer = 0, float normalizedTime = kKeepTime);
    void PlayState(std::string stateName) { Play(stateName, 0, kKeepTime); }
    // Whether the layer plays a state (false before anything plays and after "Exit").
    bool HasState(int layer = 0) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    bool IsInState(int stateHash, int layer = 0) const;
    int LayerCount() const;

    void AddEventListener(const std::string& functionName, AnimationEventCallback cb);
    void RemoveEventListeners(const std::string& functionName);

    void Update(float dt);
    // Writes the current pose at once (after Play, without waiting for the frame).
    void Evaluate() { Update(0); }

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

  private:
    struct LayerState {
        int state = -1;
        float time = 0;  // seconds into the state's clip (unbounded for loops)
        bool entered = false;
    };
    void Enter(int layer, int state, float time);
    void Exit(int layer);
    const AnimatorState* StateOf(int layer) const;
    void EnsureLayers();
    void StartDefaults();

    Ref<AnimatorController> _controller;
    float _speed = 1;
    UpdateMode _updateMode = UpdateMode::Normal;

    std::vector<LayerState> _layers;
    ClipPose _pose;
    std::unordered_map<std::string, std::vector<AnimationEventCallback>> _callbacks;
    bool _started = false;
};

// Registry of the enabled animators and animations (the AnimationSystem walks it).
namespace internal {
void RegisterAnimated(Object* o);
void UnregisterAnimated(Object* o);
}  // namespace internal

}  // namespace engine

SS_ENUM_NAMES(engine::Animator::UpdateMode, Normal, UnscaledTime)
