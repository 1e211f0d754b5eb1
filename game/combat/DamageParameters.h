// What a hit carries besides its damage: parameter objects the receiver and its effects read.
// A hit passes a span of them (often empty, never absent); the callers keep them on the stack.
#pragma once

#include <span>

#include "engine/core/Math.h"

namespace game {

class IDamageParameter {
  public:
    virtual ~IDamageParameter() = default;
};

// A contact hit: where it landed and the push to give the body (its length is the strength).
class HitParameter final : public IDamageParameter {
  public:
    HitParameter(engine::Vector3 position, engine::Vector3 direction)
        : _position(position), _direction(direction) {}
    engine::Vector3 Position() const { return _position; }
    engine::Vector3 Direction() const { return _direction; }

  private:
    engine::Vector3 _position;
    engine::Vector3 _direction;
};

// A repulsion from a spell: a direction and a power.
class RepulsionParameter final : public IDamageParameter {
  public:
    RepulsionParameter(engine::Vector3 direction, float power) : _direction(direction), _power(power) {}
    engine::Vector3 Direction() const { return _direction; }
    float Power() const { return _power; }

  private:
    engine::Vector3 _direction;
    float _power;
};

using DamageParameters = std::span<const IDamageParameter* const>;

// The first parameter of type T, or null.
template <class T>
const T* FirstParameter(DamageParameters parameters) {
    for (const IDamageParameter* p : parameters)
        if (auto* t = dynamic_cast<const T*>(p)) return t;
    return nullptr;
}

}  // namespace game
