// ActionBase: a component that does one thing when fired by a trigger, another action or a reaction
// list. Actions are wired in scenes; the deriving classes are the kit of ready actions.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace game {

class ActionBase : public engine::Behaviour {
  public:
    SS_CLASS(ActionBase, engine::Behaviour)
    SS_FIELDS()
    SS_METHODS(Fire)

    virtual void Fire() { SS_LOG_INFO("Override ActionBase!"); }
};

// Fires an action that may be unset or already destroyed.
inline void FireIfSet(const engine::Ref<ActionBase>& action) {
    if (ActionBase* a = action.Get()) a->Fire();
}

}  // namespace game
