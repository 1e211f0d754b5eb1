// ActionBase: a component that does one thing when fired by a trigger, another action or a reaction
// list. Actions are wired in scenes; the deriving classes are the kit of ready actions.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

class ActionBase : public engine::MonoBehaviour {
  public:
    SS_CLASS(ActionBase, engine::MonoBehaviour)
    SS_FIELDS()
    SS_METHODS(Fire)

    virtual void Fire() { SS_LOG_INFO("Override ActionBase!"); }
};

// Fires an action that may be unset or already destroyed.
inline void FireIfSet(const engine::Ref<ActionBase>& action) {
    if (ActionBase* a = action.Get()) a->Fire();
}

}  // namespace game
