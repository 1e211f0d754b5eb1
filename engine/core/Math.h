// Math types of the engine: vectors, quaternions, colours and helpers.
// World convention: +X right, +Y up, +Z forward (left-handed); Euler angles in degrees applied
// Z first, then X, then Y. Vectors and quaternions are GLM types.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    // Clamps t, so the result stays between the two colours; alpha is blended like the other
    // channels.
    static Color Lerp(const Color& a, const Color& b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    Vector4 ToVector4() const { return {r, g, b, a}; }
    // Packs red into the lowest byte and alpha into the highest. Channels are clamped, then
    // rounded: (1, 0.5, 0, 1) gives 255, 128, 0, 255, which is 0xFF0080FF.
    uint32_t ToRGBA8() const {
        auto c = [](float v) {
            return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        return c(r) | (c(g) << 8) | (c(b) << 16) | (c(a) << 24);
    }
    friend bool operator==(const Color&, const Color&) = default;
    // Scales alpha as well, so halving a colour also halves its opacity.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    // The left and top-of-range edges differ: x = 0 with width 10 contains 0 but not 10, so
    // rectangles that share an edge do not both claim a point on it. A zero size contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const RectInt&, const RectInt&) = default;
};

// Stored as a centre and half sizes. The default is a single point at the origin, so growing a
// default box keeps the origin inside; start from the first point to avoid that.
struct Bounds {
    Vector3 center{0};
    Vector3 extents{0};
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.0f; }
    bool Contains(Vector3 p) const {
        return glm::all(glm::greaterThanEqual(p, Min())) && glm::all(glm::lessThanEqual(p, Max()));
    }
    // Grows through the corners: centre 0 and extents 1 on an axis, given 3, has corners -1 and 3,
    // so centre 1 and extents 2.
    void Encapsulate(Vector3 p) {
        Vector3 mn = glm::min(Min(), p), mx = glm::max(Max(), p);
        center = (mn + mx) * 0.5f;
        extents = (mx - mn) * 0.5f;
    }
};

struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};
    // d is a distance only when direction has unit length; nothing here normalises it.
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

namespace Vec3 {
inline constexpr Vector3 Zero{0, 0, 0};
inline constexpr Vector3 One{1, 1, 1};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Down{0, -1, 0};
inline constexpr Vector3 Forward{0, 0, 1};
inline constexpr Vector3 Back{0, 0, -1};
inline constexpr Vector3 Right{1, 0, 0};
inline constexpr Vector3 Left{-1, 0, 0};
}  // namespace Vec3

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest normal float, not the gap between 1 and the next float, so it is far too small to
// serve alone as a rounding tolerance.
inline constexpr float Epsilon = 1.17549435e-38f;

inline float Clamp(float v, float lo, float hi) {
    return std::clamp(v, lo, hi);
}
inline int Clamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}
// Integer sums and products that stop at the int range instead of wrapping (saved counts, payouts).
inline int SaturatingAdd(int a, int b) {
    int r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which
    // limit was passed.
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
inline int SaturatingMul(int a, int b) {
    int r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    // A product with a zero factor cannot overflow, so differing signs mean a negative result:
    // 100000 * -100000 stops at the int minimum.
    return (a < 0) != (b < 0) ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Also works for a falling range: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75. Equal ends
// return 0 instead of dividing by zero.
inline float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
// The tolerance grows with the operands: near 1000 it is 0.001. Against zero it shrinks with the
// other value, so 0 and 1e-7 count as different.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// Lands exactly on the target once within maxDelta, so it does not overshoot. A negative maxDelta
// moves away from the target.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline float Repeat(float t, float length) {
    // floor rounds down, so negatives wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp
    // catches rounding just outside the range. length must be above zero.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Rises to length and falls back over a period of twice that: with length 3, t = 4 gives 3 - |4 -
// 3| = 2.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
// Shortest signed difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    // From 350 to 10, Repeat(-340) gives 20; from 10 to 350 it gives 340, which becomes -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// Zero counts as positive, so the result can be used as a factor without cancelling the product.
inline float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
// from and to are output values, not input edges. The weight 3t² - 2t³ is flat at both ends: from
// 0 to 10 at t = 0.25 it is 0.15625, giving 1.5625.
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
// Critically damped spring towards target (the usual game smoothing helper).
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = INFINITY) {
    // Keeps omega finite for a zero smoothTime. velocity is carried between calls, so the caller
    // must keep one variable per smoothed value.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits speed by capping the distance the spring sees; target is then moved to match, which
    // is why originalTo is kept for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the step has passed the real target from either side. The output snaps to it, and
    // for a positive deltaTime velocity becomes zero.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}
}  // namespace Mathf

namespace Vec {
inline float Magnitude(Vector3 v) {
    return glm::length(v);
}
inline float SqrMagnitude(Vector3 v) {
    return glm::dot(v, v);
}
inline float Distance(Vector3 a, Vector3 b) {
    return glm::length(a - b);
}
// Vectors of length 1e-5 or less become zero rather than NaN or a direction made of noise; callers
// that need a direction must test for zero.
inline Vector3 Normalized(Vector3 v) {
    float m = glm::length(v);
    return m > 1e-5f ? v / m : Vector3(0);
}
inline Vector2 Normalized(Vector2 v) {
    float m = glm::length(v);
    return m > 1e-5f ? v / m : Vector2(0);
}
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
inline Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = glm::length(d);
    // The zero test matters for a negative maxDelta, where the first test fails and d / m would
    // divide by zero.
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
}
// Dividing by the squared length means the normal need not be unit: (1, 2, 0) with normal (0, 2,
// 0) gives (1, 0, 0). A near-zero normal defines no plane and returns v unchanged.
inline Vector3 ProjectOnPlane(Vector3 v, Vector3 normal) {
    float s = glm::dot(normal, normal);
    if (s < 1e-12f) return v;
    return v - normal * glm::dot(v, normal) / s;
}
inline Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float m = glm::length(v);
    return m > maxLength && m > 0.0f ? v / m * maxLength : v;
}
// Unsigned angle in degrees between two vectors.
inline float Angle(Vector3 a, Vector3 b) {
    float d = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (d < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN,
    // hence the clamp.
    return std::acos(std::clamp(glm::dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
// Positive when the cross product points to the axis side: from +X to +Y about +Z is 90, and
// swapping them gives -90. An axis perpendicular to the cross product leaves the angle positive.
inline float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float a = Angle(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -a : a;
}
}  // namespace Vec

namespace Quat {
inline Quaternion Identity() {
    // This GLM constructor takes w first, so the 1 is the scalar part.
    return Quaternion(1, 0, 0, 0);
}
inline Quaternion AngleAxis(float degrees, Vector3 axis) {
    return glm::angleAxis(degrees * Mathf::Deg2Rad, Vec::Normalized(axis));
}
// Euler angles in degrees, applied Z, then X, then Y.
inline Quaternion Euler(float x, float y, float z) {
    // The rightmost quaternion acts first, so this product order is what makes Z come before X and
    // Y. ToEuler relies on the same order.
    return AngleAxis(y, Vec3::Up) * AngleAxis(x, Vec3::Right) * AngleAxis(z, Vec3::Forward);
}
inline Quaternion Euler(Vector3 e) {
    return Euler(e.x, e.y, e.z);
}
// Euler angles in degrees in [0, 360) of a rotation (inverse of Euler()).
Vector3 ToEuler(const Quaternion& q);
// Rotation whose forward (+Z) looks along `forward` with `up` as close to up as possible.
Quaternion LookRotation(Vector3 forward, Vector3 up = Vec3::Up);
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, Mathf::Clamp01(t));
}
inline float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; otherwise equal
    // rotations could appear 360 degrees apart.
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    // acos is imprecise near 1, so differences below about 0.16 degrees count as zero, and
    // RotateTowards then snaps to its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}
inline Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // Turns the step into a fraction of the whole arc: 30 of 90 degrees is a third. The cap at 1
    // prevents overshoot.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}
inline Quaternion FromToRotation(Vector3 from, Vector3 to) {
    // glm::rotation expects unit vectors, so both inputs are normalised first; neither may be near
    // zero, since Normalized would return a zero vector.
    return glm::rotation(Vec::Normalized(from), Vec::Normalized(to));
}
}  // namespace Quat

}  // namespace engine
