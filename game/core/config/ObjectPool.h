// Object pools: reusable scene objects created from a template, a registry of pools by key, a
// pool component that sets itself up in a scene, and beacons that lead a pooled object back.
//
// Index
//   PoolError            "ERROR, KEY SETTED, POOLED CREATE BREAK", "Pool key not found", ...
//   PoolContainerBase    the plain base of pool containers (BaseType = the pooled type)
//   ObjectPool<T>        Initialize / SetPreload / Get / Return (last returned, first out)
//   PoolHandler          pools by key; Get / Return record handed-out objects by identity
//   BasePool, PoolInGame<T>, TransformPool    pool components
//   Beacon, BaseBeacon<T>, PoolBeacon         the way back from a pooled object
//   PoolUtility          ReturnToPool_Beacon / ReturnToThePool
//
// Getting or returning never changes an object's active state: hiding it is its owner's business.
// Pools live until the process ends; idle objects destroyed meanwhile (with their scene) are
// dropped instead of handed out.
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/core/config/ComponentStorage.h"

namespace game {

class PoolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PoolContainerBase {
  public:
    virtual ~PoolContainerBase() = default;
    const std::type_info* BaseType = nullptr;
};

template <class T>
class ObjectPool : public PoolContainerBase {
  public:
    engine::Ref<engine::Transform> parent;
    int count = 0;
    engine::Ref<T> pooledObject;
    std::vector<engine::Ref<T>> InGame;
    std::vector<engine::Ref<T>> InPool;  // a stack: the back is the next one out

    void Initialize(engine::Transform* poolParent, int poolCount, T* original) {
        parent.Reset(poolParent);
        count = poolCount;
        pooledObject.Reset(original);
        SetPreload();
    }
    void SetPreload() {
        for (int i = 0; i < count; ++i)
            if (T* t = Create()) InPool.emplace_back(t);
    }
    T* Get() {
        T* obj = nullptr;
        while (!obj && !InPool.empty()) {
            obj = InPool.back().Get();
            InPool.pop_back();
        }
        if (!obj) obj = Create();
        if (obj) InGame.emplace_back(obj);
        return obj;
    }
    void Return(T* obj) {
        if (!obj) return;
        auto it = std::find_if(InGame.begin(), InGame.end(),
                               [obj](const engine::Ref<T>& r) { return r.Get() == obj; });
        if (it != InGame.end()) InGame.erase(it);
        obj->GetTransform()->SetParent(parent.Get(), true);
        InPool.emplace_back(obj);
    }

  private:
    T* Create() {
        T* original = pooledObject.Get();
        if (!original) {
            SS_LOG_ERROR("object pool of {}: no template to create from", typeid(T).name());
            return nullptr;
        }
        return engine::Instantiate(original, parent.Get());
    }
};

class PoolHandler {
  public:
    template <class T>
    static ObjectPool<T>* AddPool(T* original, const std::string& key, int count, engine::Transform* parent) {
        auto& p = pools();
        if (p.count(key)) throw PoolError("ERROR, KEY SETTED, POOLED CREATE BREAK");
        auto pool = std::make_unique<ObjectPool<T>>();
        pool->BaseType = &typeid(T);
        pool->Initialize(parent, count, original);
        ObjectPool<T>* raw = pool.get();
        p.emplace(key, std::move(pool));
        return raw;
    }

    template <class T>
    static T* Get(const std::string& key) {
        ObjectPool<T>* pool = Find<T>(key);
        if (!pool) throw PoolError("Pool key not found");
        T* obj = pool->Get();
        if (obj) inGame()[obj->GetSceneObject()->SerialNumber()] = pool;
        return obj;
    }

    // Returns an object handed out by Get to the pool it came from.
    template <class T>
    static void Return(T* obj) {
        if (!obj) return;
        auto& g = inGame();
        auto it = g.find(obj->GetSceneObject()->SerialNumber());
        if (it == g.end())
            throw PoolError("Object '" + obj->GetSceneObject()->Name() + "' was not taken from a pool");
        auto* pool = dynamic_cast<ObjectPool<T>*>(it->second);
        if (!pool)
            throw PoolError("Object '" + obj->GetSceneObject()->Name() +
                            "' belongs to a pool of another type");
        g.erase(it);
        pool->Return(obj);
    }
    template <class T>
    static void Return(const std::string& key, T* obj) {
        ObjectPool<T>* pool = Find<T>(key);
        if (!pool) throw PoolError("The given key '" + key + "' was not present in the pools");
        if (!obj) return;
        inGame().erase(obj->GetSceneObject()->SerialNumber());
        pool->Return(obj);
    }

    static std::unordered_map<std::string, std::unique_ptr<PoolContainerBase>>& pools();
    static std::unordered_map<int, PoolContainerBase*>& inGame();

  private:
    // The pool of a key; throws when it pools another type.
    template <class T>
    static ObjectPool<T>* Find(const std::string& key) {
        auto& p = pools();
        auto it = p.find(key);
        if (it == p.end()) return nullptr;
        auto* pool = dynamic_cast<ObjectPool<T>*>(it->second.get());
        if (!pool) throw PoolError("Pool '" + key + "' does not pool this type");
        return pool;
    }
};

class PoolBeacon;

class Beacon {
  public:
    virtual ~Beacon() = default;
    engine::Ref<PoolBeacon> MonoMain;
};

// Put on pooled objects; holds the beacon of the pool the object came from.
class PoolBeacon : public engine::Behaviour {
  public:
    SS_CLASS(PoolBeacon, engine::Behaviour)
    SS_FIELDS()
    std::unique_ptr<Beacon> ThisBeacon;
};

class BasePool : public engine::Behaviour {
  public:
    SS_CLASS(BasePool, engine::Behaviour)
    SS_FIELDS(PoolKey, PoolParent, InitializeCount, needPoolBeacon, needSaveCS)

    std::string PoolKey;
    engine::Ref<engine::Transform> PoolParent;
    int InitializeCount = 10;
    bool needPoolBeacon = true;
    bool needSaveCS = true;

  protected:
    BasePool() = default;
};

template <class T>
class PoolInGame;

template <class T>
class BaseBeacon : public Beacon {
  public:
    engine::Ref<PoolInGame<T>> Pool;
    engine::Ref<T> Component;

    void Initialize(PoolInGame<T>* pool, T* component, PoolBeacon* beacon) {
        MonoMain.Reset(beacon);
        Component.Reset(component);
        Pool.Reset(pool);
        ComponentStorage::Add<PoolBeacon>(beacon);
    }
    void ReturnToThePool() {
        PoolInGame<T>* pool = Pool.Get();
        T* c = Component.Get();
        if (!pool || !c) {
            SS_LOG_ERROR("pool beacon: its pool or its object is gone");
            return;
        }
        pool->Return(c);
    }
};

template <class T>
class PoolInGame : public BasePool {
  public:
    SS_CLASS(PoolInGame, BasePool)
    SS_FIELDS(pooledObject)

    engine::Ref<T> pooledObject;
    ObjectPool<T>* currentPool = nullptr;

    void Initialize() {
        SS_LOG_ERROR("Initialize");
        currentPool = PoolHandler::AddPool<T>(pooledObject.Get(), PoolKey, InitializeCount, PoolParent.Get());
    }

    T* GetObject() {
        if (!currentPool) {
            SS_LOG_ERROR("pool '{}' on '{}' is not initialised", PoolKey, GetSceneObject()->Name());
            return nullptr;
        }
        T* obj = currentPool->Get();
        if (!obj) return nullptr;
        if (needPoolBeacon) {
            engine::SceneObject* go = obj->GetSceneObject();
            PoolBeacon* beacon = go->template GetComponent<PoolBeacon>();
            if (!beacon) beacon = go->template AddComponent<PoolBeacon>();
            auto b = std::make_unique<BaseBeacon<T>>();
            b->Initialize(this, obj, beacon);
            beacon->ThisBeacon = std::move(b);
        }
        if (needSaveCS) ComponentStorage::Add<T>(obj);
        return obj;
    }

    void Return(T* obj) {
        if (currentPool) currentPool->Return(obj);
    }

  protected:
    PoolInGame() = default;
};

// Registers its pool when it is created; a duplicate key is logged and leaves it without a pool.
class TransformPool : public PoolInGame<engine::Transform> {
  public:
    SS_CLASS(TransformPool, PoolInGame<engine::Transform>)
    SS_FIELDS()

  protected:
    void WhenCreated() override;
};

class PoolUtility {
  public:
    // Returns the object through the beacon stored for it.
    template <class T>
    static void ReturnToPool_Beacon(engine::SceneObject* go) {
        PoolBeacon* beacon = ComponentStorage::GetElement<PoolBeacon>(go);
        auto* b = beacon ? dynamic_cast<BaseBeacon<T>*>(beacon->ThisBeacon.get()) : nullptr;
        if (!b) {
            SS_LOG_ERROR("'{}' has no pool beacon of this type", go ? go->Name() : std::string("(none)"));
            return;
        }
        b->ReturnToThePool();
    }
    template <class T>
    static void ReturnToThePool(T* component) {
        PoolHandler::Return<T>(component);
    }
    template <class T>
    static void ReturnToThePool(T* component, const std::string& key) {
        PoolHandler::Return<T>(key, component);
    }
};

}  // namespace game
