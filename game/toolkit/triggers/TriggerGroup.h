// TriggerGroup: fires the actions of a set of triggers at once (filled from the children when reset).
#pragma once

#include <vector>

#include "game/toolkit/triggers/MonoTrigger.h"

namespace game {

class TriggerGroup : public engine::Behaviour {
  public:
    SS_CLASS(TriggerGroup, engine::Behaviour)
    SS_FIELDS(_triggers)
    SS_METHODS(FireAll)

    std::vector<engine::Ref<MonoTrigger>>& Triggers() { return _triggers; }
    // Takes the triggers of every child (inactive ones included), as the editor's reset does.
    void Reset() {
        _triggers.clear();
        std::vector<MonoTrigger*> found;
        for (engine::Transform* ch : GetTransform()->Children())
            ch->GetSceneObject()->GetComponentsInChildren(found, true);
        for (MonoTrigger* t : found) _triggers.emplace_back(t);
    }
    void FireAll() {
        std::vector<engine::Ref<MonoTrigger>> copy = _triggers;
        for (const auto& t : copy)
            if (MonoTrigger* m = t.Get()) m->FireAction();
    }

  private:
    std::vector<engine::Ref<MonoTrigger>> _triggers;
};

}  // namespace game
