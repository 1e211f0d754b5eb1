// Components: the parts a game object is made of.
//
// Index
//   Component      belongs to one game object; Awake / OnEnable / OnDisable / OnDestroy
//   Behaviour      a component with an enabled flag
//   MonoBehaviour  game behaviour: Start, per-frame, late, fixed-step, contact and visibility
//                  hooks, and timed routines (coroutines) it owns
//
// Lifecycle of one component: Awake (once, when its object is first active in the hierarchy),
// OnEnable (every time it becomes enabled and active), Start (once, before its first Update),
// Update / LateUpdate / FixedUpdate while enabled, OnDisable, OnDestroy (once, only if Awake ran).
// A hook that a type does not override is never scheduled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
  public:
    SS_CLASS(Component, Object)
    SS_FIELDS()

    GameObject* GetGameObject() const { return _gameObject; }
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
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // After this component was created as a copy of `source` and its reflected fields were copied.
    virtual void OnCloned(const Component& source) { (void)source; }

    // Whether this component counts as enabled (behaviours have a flag; others always are).
    virtual bool IsEnabledSelf() const { return true; }
    bool IsAwake() const { return _awakeCalled; }
    bool IsLiveEnabled() const { return _enableCalled; }

  protected:
    void DestroyNow() override;

  private:
    friend class GameObject;
    friend class Lifecycle;
    friend class Engine;
    GameObject* _gameObject = nullptr;
    bool _awakeCalled = false;
    bool _enableCalled = false;  // OnEnable ran and OnDisable has not since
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

  private:
    bool _enabled = true;
};

class MonoBehaviour : public Behaviour {
  public:
    SS_CLASS(MonoBehaviour, Behaviour)
    SS_FIELDS()

    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerStay(Collider* other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }

    // Starts a routine owned by this behaviour. It runs at once up to its first wait. A routine
    // cannot start on an inactive or disabled behaviour (logged; the handle is empty).
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    uint32_t HookMask() const { return _hookMask; }
    bool HasHook(uint32_t bit) const { return (_hookMask & bit) != 0; }

    // Runs `method` on every enabled behaviour of `go` that has the hook (used by physics and
    // rendering to deliver contacts and visibility).
    template <class F>
    static void ForEachWithHook(GameObject* go, uint32_t bit, F&& f);

  private:
    friend class Engine;
    friend class Lifecycle;
    friend class GameObject;
    friend class Prefabs;
    uint32_t _hookMask = 0;
    bool _startCalled = false;
    bool _startQueued = false;
    int _updateSlot = -1, _lateSlot = -1, _fixedSlot = -1;
    int _routineCount = 0;
    friend class internal::RoutineScheduler;
};

}  // namespace engine
