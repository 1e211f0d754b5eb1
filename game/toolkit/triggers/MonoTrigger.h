// MonoTrigger: decides when its Action fires. The deriving triggers fire at start, every frame, on a
// named input button, or on physical contacts that meet conditions.
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class MonoTrigger : public engine::Behaviour {
  public:
    SS_CLASS(MonoTrigger, engine::Behaviour)
    SS_FIELDS(Action)
    SS_METHODS(FireAction)

    engine::Ref<ActionBase> Action;
    void FireAction() { FireIfSet(Action); }
};

class StartMonoTrigger : public MonoTrigger {
  public:
    SS_CLASS(StartMonoTrigger, MonoTrigger)
    SS_FIELDS()
    void AtFirstFrame() override { FireAction(); }
};

class UpdateMonoTrigger : public MonoTrigger {
  public:
    SS_CLASS(UpdateMonoTrigger, MonoTrigger)
    SS_FIELDS()
    void EachFrame() override { FireAction(); }
};

}  // namespace game
