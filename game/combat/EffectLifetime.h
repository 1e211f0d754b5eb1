// EffectLifetime: removes a one-shot effect (blood, sparks, an explosion) once it has played.
#pragma once

#include "engine/core/Component.h"
#include "game/combat/NonNegative.h"

namespace game {

class EffectLifetime : public engine::Behaviour {
  public:
    SS_CLASS(EffectLifetime, engine::Behaviour)
    SS_FIELDS(_lifetime)

    void WhenCreated() override;

  private:
    NonNegative<float> _lifetime{1.0f};
};

}  // namespace game
