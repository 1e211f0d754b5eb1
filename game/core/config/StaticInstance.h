// Scene singletons: components that exist once and publish the live instance.
//
// Index
//   StaticInstance<T>   publishes itself on creation; Instance falls back to a scene search
//   MonoSingleton<T>    + optional move under the persistent "Singletons" root (_keepAlive)
//
//   class InputHandler : public MonoSingleton<InputHandler> {
//       SS_CLASS(InputHandler, MonoSingleton<InputHandler>)
//       SS_FIELDS()
//   };
//
// Derived types hook in through AwakeOverride / InitializeOverride / OnDestroyOverride instead of
// WhenCreated / WhenDestroyed, which the bases use.
#pragma once

#include <mutex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "game/core/config/SingletonUtility.h"

namespace game {

template <class T>
class StaticInstance : public engine::Behaviour {
  public:
    SS_CLASS(StaticInstance, engine::Behaviour)
    SS_FIELDS()

    // The published instance if alive, else the first live T in the loaded scenes (searched at
    // every call), else null.
    static T* Instance() {
        if (T* t = _internalInstance.Get()) return t;
        return engine::FindFirst<T>();
    }
    static bool InstanceExists() { return static_cast<bool>(_internalInstance); }
    // How often this component published itself minus its withdrawals (1 while published).
    int InstancesInScene() const { return _instancesInScene; }

  protected:
    virtual void InitializeInternal(T* instance) { (void)instance; }
    virtual void AwakeOverride() {}
    virtual void OnDestroyInternal() {}

    void WhenCreated() override {
        T* self = static_cast<T*>(this);
        _internalInstance.Reset(self);
        ++_instancesInScene;
        InitializeInternal(self);
        AwakeOverride();
    }
    void WhenDestroyed() override {
        if (Instance() == static_cast<T*>(this)) {
            _internalInstance.Reset();
            --_instancesInScene;
        }
        OnDestroyInternal();
    }
    void WhenQuitting() override {
        if (engine::SceneObject* go = GetSceneObject()) engine::Object::Destroy(go);
    }

  private:
    static inline engine::Ref<T> _internalInstance;
    int _instancesInScene = 0;
};

template <class T>
class MonoSingleton : public StaticInstance<T> {
  public:
    SS_CLASS(MonoSingleton, StaticInstance<T>)
    SS_FIELDS(_keepAlive)

    // One lock per T around the publication's check-then-act step (the game is single-threaded;
    // recursive so that hooks may publish again).
    static inline std::recursive_mutex InstanceLock;

  protected:
    virtual void InitializeOverride() {}
    virtual void OnDestroyOverride() {}

    void InitializeInternal(T* instance) override {
        {
            std::lock_guard<std::recursive_mutex> lock(InstanceLock);
            engine::Ref<T> alive(instance);
            if (alive && alive.Get() != static_cast<T*>(this)) engine::Object::Destroy(this);
            if (_keepAlive && alive)
                alive->GetTransform()->SetParent(SingletonUtility::GetSingletonContainer(), true);
        }
        InitializeOverride();
    }

    void OnDestroyInternal() override {
        OnDestroyOverride();
        // An object that only carried this singleton goes with it.
        engine::SceneObject* go = this->GetSceneObject();
        if (!go || go->IsDestroyRequested()) return;
        std::vector<engine::Component*> parts;
        go->GetComponentsInChildren(parts, true);
        size_t count = parts.size();
        bool selfListed = false;
        for (engine::Component* c : parts) selfListed |= (c == this);
        if (!selfListed) ++count;  // this component is on its way out and no longer listed
        if (count <= 2 && go->GetTransform()->ChildCount() == 0) engine::Object::Destroy(go);
    }

    bool _keepAlive = false;
};

}  // namespace game
