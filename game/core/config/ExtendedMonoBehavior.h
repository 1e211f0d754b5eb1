// ExtendedMonoBehavior: a component base with delayed and conditional calls, run as routines of
// this component (stopping or destroying it cancels them).
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class ExtendedMonoBehavior : public engine::Behaviour {
  public:
    SS_CLASS(ExtendedMonoBehavior, engine::Behaviour)
    SS_FIELDS()

    // Calls endAction (if set) after `time` seconds of scaled game time.
    engine::RoutineHandle InvokeAtTime(float time, std::function<void()> endAction);
    // Evaluates cond now and then once per frame; the first time it is true, calls endAction (if
    // set) and ends. A condition that already holds runs endAction within this call.
    engine::RoutineHandle InvokeAtCondition(std::function<bool()> cond, std::function<void()> endAction);

    // Makes sure this object has a T.
    template <class T>
    void GetOrAddComponent() {
        if (!GetComponent<T>()) GetSceneObject()->AddComponent<T>();
    }

  private:
    static engine::Routine AtTime(float time, std::function<void()> endAction);
    static engine::Routine AtCondition(std::function<bool()> cond, std::function<void()> endAction);
};

}  // namespace game
