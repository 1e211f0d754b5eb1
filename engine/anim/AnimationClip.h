// AnimationClip: keyframed property curves of an object and its children, plus timed events.
// JSON asset under Animations/ ("$type": "AnimationClip"):
//   {"$type": "AnimationClip", "_length": 1.0, "_loop": true,
//    "_curves": [{"path": "Arm/Hand", "property": "localEulerAngles.x", "curve": [[0, 0], [0.5, 30], [1,
//    0]]}],
//    "_events": [{"time": 0.5, "functionName": "OnStarted"}]}
//
// Index
//   properties     localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z, active (> 0.5 is on),
//                  color.r/g/b/a (the object's interface graphic), alpha (its transparency group),
//                  material.color.r/g/b/a (its renderer's own material)
//   ClipCurve      path (from the animated object, "" for itself), property, curve
//   AnimationEvent time (clip seconds), functionName, and an optional float, int or text argument
//   ClipPose       binds clips to an object and blends their samples by weight before writing them
//   FireAnimationEvent   calls the event's method on the object's components (reflected methods)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"

namespace engine {

struct ClipCurve : public Reflectable {
    SS_CLASS(ClipCurve, Reflectable)
    SS_FIELDS(path, property, curve)
    std::string path;
    std::string property;
    AnimationCurve curve;
};

struct AnimationEvent : public Reflectable {
    SS_CLASS(AnimationEvent, Reflectable)
    SS_FIELDS(time, functionName, floatParameter, intParameter, stringParameter)
    float time = 0;
    std::string functionName;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

class AnimationClip : public DataAsset {
  public:
    SS_CLASS(AnimationClip, DataAsset)
    SS_FIELDS(_length, _loop, _curves, _events)

    // Seconds; when not given, the last key or event time.
    float Length() const;
    bool IsLooping() const { return _loop; }
    void SetLooping(bool l) { _loop = l; }
    void SetLength(float l) { _length = l; }
    std::vector<ClipCurve>& Curves() { return _curves; }
    const std::vector<ClipCurve>& Curves() const { return _curves; }
    std::vector<AnimationEvent>& Events() { return _events; }
    const std::vector<AnimationEvent>& Events() const { return _events; }
    void AddCurve(std::string path, std::string property, AnimationCurve curve);
    void AddEvent(float time, std::string functionName);

    void OnLoaded() override;

  private:
    float _length = 0;
    bool _loop = false;
    std::vector<ClipCurve> _curves;
    std::vector<AnimationEvent> _events;
};

// Callbacks for animation events by function name, as an alternative to reflected methods.
using AnimationEventCallback = std::function<void(const AnimationEvent&)>;

// Calls `e.functionName` on every component of `go` that reflects a method of that name (with no
// argument, or a float, int or text one), then the matching callbacks. Returns whether anything ran.
bool FireAnimationEvent(
    SceneObject* go, const AnimationEvent& e,
    const std::unordered_map<std::string, std::vector<AnimationEventCallback>>* callbacks);

// The values of several clips sampled onto one object, blended by weight. A property that no clip
// covers fully keeps (for the missing weight) the value it had when it was first animated.
class ClipPose {
  public:
    explicit ClipPose(SceneObject* root = nullptr) : _root(root) {}
    void SetRoot(SceneObject* root);
    void Begin();
    void Sample(const AnimationClip& clip, float time, float weight);
    void Apply();
    // Forget every binding (the object's hierarchy changed).
    void Clear() {
        _channels.clear();
        _byKey.clear();
        _clipBindings.clear();
    }

  private:
    enum class Kind {
        PosX,
        PosY,
        PosZ,
        RotX,
        RotY,
        RotZ,
        ScaleX,
        ScaleY,
        ScaleZ,
        Active,
        ColR,
        ColG,
        ColB,
        ColA,
        Alpha,
        MatR,
        MatG,
        MatB,
        MatA,
        None
    };
    struct Channel {
        Ref<Object> target;  // transform, game object, graphic, group or renderer
        Kind kind = Kind::None;
        float base = 0;  // value before animation
        float sum = 0, weight = 0;
    };
    struct Pending {
        Transform* t;
        Vector3 pos, rot, scale;
        bool hasPos = false, hasRot = false, hasScale = false;
    };
    int Bind(const std::string& path, const std::string& property);
    const std::vector<int>& BindingsOf(const AnimationClip& clip);
    Ref<SceneObject> _root;
    std::vector<Channel> _channels;
    std::unordered_map<std::string, int> _byKey;  // path + '\n' + property -> channel (-1: unbound)
    // Channel of each curve of a clip, bound on its first sample (no key building per frame).
    std::unordered_map<int, std::vector<int>> _clipBindings;  // by clip instance id
    std::vector<Pending> _pending;                            // reused by Apply
};

}  // namespace engine
