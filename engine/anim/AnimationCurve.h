// AnimationCurve: a value over time made of keys with in and out tangents (cubic Hermite pieces).
//
// Index
//   Keyframe          time, value, in and out slope (an infinite slope makes a step)
//   AnimationCurve    Evaluate, AddKey, keys; times outside the keys hold the end values
//   SmoothTangents    automatic tangents that never overshoot (a key between equal or higher /
//                     lower neighbours gets a flat tangent, slopes are limited so a piece stays
//                     between its two key values)
//   JSON              [[t, v], [t, v, in, out], {"time": t, "value": v, "inTangent": a, "outTangent": b}]
//                     keys without tangents get automatic ones; {"keys": [...]} is accepted too
#pragma once

#include <initializer_list>
#include <limits>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    Keyframe() = default;
    Keyframe(float t, float v) : time(t), value(v) {}
    Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys with automatic smooth tangents.
    AnimationCurve(std::initializer_list<std::pair<float, float>> points);
    explicit AnimationCurve(std::vector<Keyframe> keys, bool autoTangents = false);

    static AnimationCurve Constant(float t0, float t1, float value);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;

    // Inserts a key (kept sorted by time; a key at an existing time replaces it). Returns its index.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    void RemoveKey(int index);
    const std::vector<Keyframe>& Keys() const { return _keys; }
    int Length() const { return static_cast<int>(_keys.size()); }
    const Keyframe& operator[](int i) const { return _keys.at(static_cast<size_t>(i)); }

    // Recomputes every key's tangents automatically (see the index above).
    void SmoothTangents();
    // Time span of the keys (0 when empty).
    float StartTime() const { return _keys.empty() ? 0.0f : _keys.front().time; }
    float EndTime() const { return _keys.empty() ? 0.0f : _keys.back().time; }

  private:
    std::vector<Keyframe> _keys;
};

template <>
struct TypeTraits<AnimationCurve> {
    static TypeDesc Make();
};

}  // namespace engine
