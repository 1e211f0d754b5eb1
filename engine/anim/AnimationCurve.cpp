/*
 * Stores a curve as keys sorted by time and evaluates it as cubic pieces between neighbouring
 * keys. The constructors pass their keys through AddKey, which keeps the order that Evaluate's
 * binary search depends on, and SmoothTangents then derives slopes from the finished list when
 * asked. The JSON reader checks the keys, borrows slopes for those without any from an automatic
 * copy, and builds the curve with its tangents untouched. The writer puts out all four numbers of
 * a key, so a saved curve loads without recomputing slopes.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<std::pair<float, float>> points) {
    for (auto& [t, v] : points) AddKey(t, v);
    SmoothTangents();
}

// Keys may come in any order; of two with the same time the later one in the list wins. Without
// autoTangents the given slopes are kept as they are.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, bool autoTangents) {
    for (const Keyframe& k : keys) AddKey(k);
    if (autoTangents) SmoothTangents();
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({Keyframe(t0, value), Keyframe(t1, value)});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Slopes equal to the secant reduce the cubic to a straight line. With t0 == t1 the division
    // is skipped, and AddKey keeps just the second key, so the curve is v1 everywhere.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // Finds the first key that is not earlier than the new one: either the key to replace or the
    // place to insert before. A returned index shifts when an earlier key is added or removed.
    auto it = std::lower_bound(_keys.begin(), _keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != _keys.end() && it->time == key.time) {
        *it = key;
    } else {
        it = _keys.insert(it, key);
    }
    return static_cast<int>(it - _keys.begin());
}

void AnimationCurve::RemoveKey(int index) {
    // An index out of range is ignored. The remaining keys keep their tangents until
    // SmoothTangents is called.
    if (index >= 0 && index < Length()) _keys.erase(_keys.begin() + index);
}

void AnimationCurve::SmoothTangents() {
    const size_t n = _keys.size();
    // No piece means no secant, and n - 1 would wrap around for an empty curve.
    if (n < 2) {
        for (Keyframe& k : _keys) k.inTangent = k.outTangent = 0;
        return;
    }
    std::vector<float> secant(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        float dt = _keys[i + 1].time - _keys[i].time;
        secant[i] = dt > 0 ? (_keys[i + 1].value - _keys[i].value) / dt : 0.0f;
    }
    std::vector<float> m(n);
    // Ends are flat, so a curve eases into and out of its first and last keys.
    m[0] = 0.0f;
    m[n - 1] = 0.0f;
    for (size_t i = 1; i + 1 < n; ++i) {
        float a = secant[i - 1], b = secant[i];
        if (a * b <= 0.0f) {
            m[i] = 0.0f;  // a peak, a trough or a flat neighbour: no overshoot past the key
        } else {
            float dtA = _keys[i].time - _keys[i - 1].time, dtB = _keys[i + 1].time - _keys[i].time;
            // The secant of the shorter piece weighs more: slope 1 over 1 s and slope 4 over 3 s
            // give (1 * 3 + 4 * 1) / 4 = 1.75.
            m[i] = (a * dtB + b * dtA) / (dtA + dtB);
        }
    }
    // Monotone limit: a Hermite piece stays within its key values when both end slopes are at
    // most three times the piece's secant.
    for (size_t i = 0; i + 1 < n; ++i) {
        float s = secant[i];
        // A piece between equal values stays level only with flat ends; leaving here also avoids
        // dividing by a zero secant below.
        if (s == 0.0f) {
            m[i] = (i == 0 || secant[i - 1] == 0.0f || m[i] == 0.0f) ? 0.0f : m[i];
            m[i + 1] = 0.0f;
            continue;
        }
        float a = m[i] / s, b = m[i + 1] / s;
        float h = a * a + b * b;
        // Scales the pair (a, b) back to length 3 and keeps its proportion: (3, 4) has h = 25, so
        // k = 0.6 gives (1.8, 2.4). Slopes only shrink here, so the limit already set for the
        // piece before still holds.
        if (h > 9.0f) {
            float k = 3.0f / std::sqrt(h);
            m[i] = k * a * s;
            m[i + 1] = k * b * s;
        }
    }
    for (size_t i = 0; i < n; ++i) _keys[i].inTangent = _keys[i].outTangent = m[i];
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;
    // With time strictly between the first and last key, the search lands on a later key that has
    // a predecessor. A time exactly on a key makes that key `a`, with t = 0.
    auto it = std::upper_bound(_keys.begin(), _keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    // An infinite tangent is a step: hold the left key's value until the next key.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float t = (time - a.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    // Tangents are value per second while t runs from 0 to 1, hence the factor dt. From (0, 0)
    // with out slope 4 to (2, 10) with in slope 0, time 1 gives 0.125 * 2 * 4 + 0.5 * 10 = 6.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// JSON ------------------------------------------------------------------------------------------
namespace {

// JSON has no infinite number, so a step tangent is spelled as a string, matching what WriteCurve
// puts out.
float ReadNumber(const Json& j, LoadContext& ctx, const char* what) {
    if (j.is_number()) return j.get<float>();
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "inf" || s == "Infinity") return std::numeric_limits<float>::infinity();
    }
    ctx.Fail(std::string("expected a number for ") + what);
}

void ReadCurve(void* dst, const Json& jin, LoadContext& ctx) {
    auto& curve = *static_cast<AnimationCurve*>(dst);
    const Json* jp = &jin;
    if (jin.is_object()) {
        if (!jin.contains("keys")) ctx.Fail("a curve object needs \"keys\"");
        jp = &jin["keys"];
    }
    const Json& j = *jp;
    // Null stands for an empty curve, which evaluates to 0.
    if (j.is_null()) {
        curve = AnimationCurve();
        return;
    }
    if (!j.is_array()) ctx.Fail("expected an array of curve keys");
    std::vector<Keyframe> keys;
    bool anyMissing = false;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope scope(ctx, std::to_string(i));
        const Json& k = j[i];
        Keyframe key;
        bool hasTangents = false;
        if (k.is_array()) {
            if (k.size() != 2 && k.size() != 4) ctx.Fail("a key is [time, value] or [time, value, in, out]");
            key.time = ReadNumber(k[0], ctx, "the time");
            key.value = ReadNumber(k[1], ctx, "the value");
            if (k.size() == 4) {
                key.inTangent = ReadNumber(k[2], ctx, "the in tangent");
                key.outTangent = ReadNumber(k[3], ctx, "the out tangent");
                hasTangents = true;
            }
        } else if (k.is_object()) {
            if (!k.contains("time") || !k.contains("value")) ctx.Fail("a key needs \"time\" and \"value\"");
            key.time = ReadNumber(k["time"], ctx, "the time");
            key.value = ReadNumber(k["value"], ctx, "the value");
            bool hasIn = k.contains("inTangent"), hasOut = k.contains("outTangent");
            // The fill-in pass below looks at "inTangent" alone to tell whether a key gave its
            // slopes, which holds because half a pair is refused here.
            if (hasIn != hasOut) ctx.Fail("give both \"inTangent\" and \"outTangent\" or neither");
            if (hasIn) {
                key.inTangent = ReadNumber(k["inTangent"], ctx, "the in tangent");
                key.outTangent = ReadNumber(k["outTangent"], ctx, "the out tangent");
                hasTangents = true;
            }
        } else {
            ctx.Fail("a key is an array or an object");
        }
        // ReadNumber lets "inf" through for these two as well, but only a tangent may be infinite.
        if (!std::isfinite(key.time) || !std::isfinite(key.value)) ctx.Fail("time and value must be finite");
        // Strictly rising times keep AddKey from merging or reordering keys, so index i means the
        // same key in `keys` and in `automatic` below.
        if (!keys.empty() && key.time <= keys.back().time) ctx.Fail("key times must increase");
        anyMissing = anyMissing || !hasTangents;
        keys.push_back(key);
    }
    if (anyMissing) {
        // Keys that gave tangents keep them; the others get automatic ones.
        AnimationCurve automatic(keys, true);
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& k = j[i];
            bool given = (k.is_array() && k.size() == 4) || (k.is_object() && k.contains("inTangent"));
            if (!given) {
                keys[i].inTangent = automatic[static_cast<int>(i)].inTangent;
                keys[i].outTangent = automatic[static_cast<int>(i)].outTangent;
            }
        }
    }
    curve = AnimationCurve(std::move(keys));
}

void WriteCurve(const void* src, OrderedJson& out, SaveContext&) {
    out = OrderedJson::array();
    for (const Keyframe& k : static_cast<const AnimationCurve*>(src)->Keys()) {
        auto num = [](float v) -> OrderedJson {
            // Either sign of infinity is written as "inf"; Evaluate treats both as a step.
            if (std::isinf(v)) return "inf";
            return v;
        };
        out.push_back(OrderedJson::array({k.time, k.value, num(k.inTangent), num(k.outTangent)}));
    }
}

}  // namespace

// The two hooks take untyped pointers and cast them to AnimationCurve, so they belong on this
// type's descriptor only.
TypeDesc TypeTraits<AnimationCurve>::Make() {
    TypeDesc d = internal::ScalarDesc<AnimationCurve>(TypeKind::Custom, "AnimationCurve");
    d.read = &ReadCurve;
    d.write = &WriteCurve;
    return d;
}

}  // namespace engine
