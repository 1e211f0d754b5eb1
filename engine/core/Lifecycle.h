// Lifecycle: the bookkeeping of behaviour hooks (which behaviours get EachFrame, EachLateFrame,
// EachPhysicsStep, which wait for AtFirstFrame) and of activation. Internal to the engine core:
// game code never calls it.
#pragma once

#include <cstddef>

namespace engine {

class Behaviour;
class Component;
class SceneObject;

class Lifecycle {
  public:
    static void Activate(SceneObject* root);    // object became active in hierarchy
    static void Deactivate(SceneObject* root);  // object is no longer active in hierarchy
    static void EnableComponent(Component* c);  // awake if needed, enable, schedule
    static void DisableComponent(Component* c);
    static void RunStartQueue();
    static void RunUpdate();
    static void RunLateUpdate();
    static void RunFixedUpdate();
    static void Clear();
    static size_t UpdateCount();

  private:
    static void Schedule(Behaviour* mb);
    static void Unschedule(Behaviour* mb);
};

}  // namespace engine
