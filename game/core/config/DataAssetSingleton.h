// Data-asset singletons: one data asset per type, loaded by its bare type name from the root of
// the resources and cached per type.
//
// Index
//   DataAssetFactory<T>    CreateAndLoad(type, path) with a per-T cache and lock
//   DataAssetSingleton<T>  T::Instance() loads on first use; Unregister
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/Resources.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

template <class T>
class DataAssetFactory {
  public:
    // The cached live asset of `type`, or the resource at `path` converted to T. Throws
    // ConfigError("Name <full type name> is taken!") when that yields nothing.
    static T* CreateAndLoad(const engine::ClassInfo& type, const std::string& path) {
        std::lock_guard<std::recursive_mutex> lock(InstanceLock);
        auto it = _cache.find(&type);
        if (it != _cache.end()) {
            if (T* t = it->second.Get()) return t;
            _cache.erase(it);
        }
        T* asset = dynamic_cast<T*>(engine::Resources::Load(path));
        if (!asset) throw ConfigError("Name " + ObjectConfigBase::FullTypeName(type) + " is taken!");
        _cache[&type] = engine::Ref<T>(asset);
        return asset;
    }

    static inline std::recursive_mutex InstanceLock;  // single-threaded game: guards re-entry only

  private:
    static inline std::unordered_map<const engine::ClassInfo*, engine::Ref<T>> _cache;
};

template <class T>
class DataAssetSingleton : public engine::DataAsset {
  public:
    SS_CLASS(DataAssetSingleton, engine::DataAsset)
    SS_FIELDS()

    static const engine::ClassInfo& TypeCache() { return engine::ClassOf<T>(); }
    static T* Instance() {
        if (T* t = _internalInstance.Get()) return t;
        _internalInstance.Reset(DataAssetFactory<T>::CreateAndLoad(TypeCache(), TypeCache().name));
        return _internalInstance.Get();
    }
    static bool InstanceExists() { return static_cast<bool>(_internalInstance); }
    // Forgets this asset if it is the current instance.
    void Unregister() {
        if (_internalInstance.Get() == static_cast<T*>(this)) _internalInstance.Reset();
    }

  protected:
    DataAssetSingleton() = default;

  private:
    static inline engine::Ref<T> _internalInstance;
};

}  // namespace game
