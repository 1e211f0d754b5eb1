// Components: the parts a scene object is made of.
//
// Index
//   Component      belongs to one scene object; WhenCreated / WhenEnabled / WhenDisabled /
//                  WhenDestroyed
//   Behaviour      a component with an enabled flag and the game hooks: AtFirstFrame, EachFrame,
//                  EachLateFrame, EachPhysicsStep, contact, overlap and visibility hooks, and the
//                  timed routines it owns
//
// Lifecycle of one component: WhenCreated (once, when its object is first active in the
// hierarchy), WhenEnabled (every time it becomes enabled and active), AtFirstFrame (once, before
// its first EachFrame), EachFrame / EachLateFrame / EachPhysicsStep while enabled, WhenDisabled,
// WhenDestroyed (once, only if WhenCreated ran). A hook that a type does not override is never
// scheduled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;

class Component : public Object {
  public:
    SS_CLASS(Component, Object)
    SS_FIELDS()

    SceneObject* GetSceneObject() const { return _sceneObject; }
    Transform* GetTransform() const;
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    // Hooks. Engine components (bodies, colliders, renderers) use these too.
    virtual void WhenCreated() {}
    virtual void WhenEnabled() {}
    virtual void WhenDisabled() {}
    virtual void WhenDestroyed() {}
    // After this component was created as a copy of `source` and its reflected fields were copied.
    virtual void WhenCloned(const Component& source) { (void)source; }

    // Whether this component counts as enabled (behaviours have a flag; others always are).
    virtual bool IsEnabledSelf() const { return true; }
    bool IsCreated() const { return _createdCalled; }
    bool IsLiveEnabled() const { return _enableCalled; }

  protected:
    void DestroyNow() override;

  private:
    friend class SceneObject;
    friend class Lifecycle;
    friend class Engine;
    SceneObject* _sceneObject = nullptr;
    bool _createdCalled = false;
    bool _enableCalled = false;  // WhenEnabled ran and WhenDisabled has not since
    bool _destroyCalled = false;
};

class Behaviour : public Component {
  public:
    SS_CLASS(Behaviour, Component)
    SS_FIELDS(_enabled)
    SS_METHOD_LIST(b.template Method<&Self::SetEnabled>("set_enabled");)

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsEnabledSelf() const override { return _enabled; }
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    virtual void AtFirstFrame() {}
    virtual void EachFrame() {}
    virtual void EachLateFrame() {}
    virtual void EachPhysicsStep() {}
    virtual void ContactBegins(const Collision& collision) { (void)collision; }
    virtual void ContactStays(const Collision& collision) { (void)collision; }
    virtual void ContactEnds(const Collision& collision) { (void)collision; }
    virtual void OverlapBegins(Collider* other) { (void)other; }
    virtual void OverlapStays(Collider* other) { (void)other; }
    virtual void OverlapEnds(Collider* other) { (void)other; }
    virtual void WhenSeen() {}
    virtual void WhenUnseen() {}
    virtual void WhenQuitting() {}
    virtual void WhenAppPaused(bool paused) { (void)paused; }

    // Starts a routine owned by this behaviour. It runs at once up to its first wait. A routine
    // cannot start on an inactive or disabled behaviour (logged; the handle is empty).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    uint32_t HookMask() const { return _hookMask; }
    bool HasHook(uint32_t bit) const { return (_hookMask & bit) != 0; }

    // Runs `method` on every enabled behaviour of `go` that has the hook (used by physics and
    // rendering to deliver contacts and visibility).
    template <class F>
    static void ForEachWithHook(SceneObject* go, uint32_t bit, F&& f);

  private:
    friend class Engine;
    friend class Lifecycle;
    friend class SceneObject;
    friend class Prefabs;
    bool _enabled = true;
    uint32_t _hookMask = 0;
    bool _startCalled = false;
    bool _startQueued = false;
    int _updateSlot = -1, _lateSlot = -1, _fixedSlot = -1;
    int _routineCount = 0;
    friend class internal::RoutineScheduler;
};

}  // namespace engine
