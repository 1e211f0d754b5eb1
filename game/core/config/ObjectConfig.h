// Configuration assets: every tunable value of the game lives in a data asset of its own type,
// found at "Configs/" + the type's short name and cached for the whole run.
//
// Index
//   ConfigError                 the failure of a configuration request (message verbatim)
//   CustomConfigNameAttribute   a name a configuration type may declare; never read
//   ObjectConfigBase            base of every configuration asset; GetConfig / GetAllConfigs
//   ObjectConfig<T>             the usual base of a configuration type T: T::Instance()
//
//   class WeaponConfig : public ObjectConfig<WeaponConfig> {
//       SS_CLASS(WeaponConfig, ObjectConfig<WeaponConfig>)
//       SS_FIELDS(_capacity)
//       ...
//   };
//   RegisterType<WeaponConfig>();                    // so "$type": "WeaponConfig" can be created
//   WeaponConfig* c = WeaponConfig::Instance();      // or ObjectConfigBase::GetConfig<WeaponConfig>()
//
// A configuration type that does not need Instance (SoundConfig) derives from ObjectConfigBase
// directly. (C++ cannot give a class and a class template one name, so the plain base is
// ObjectConfigBase.)
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"

namespace game {

class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A type may declare `static constexpr CustomConfigNameAttribute kCustomConfigName{"..."};`.
// The resource name is always the type's own name; the running game never reads this.
struct CustomConfigNameAttribute {
    std::string_view Name;
};

class ObjectConfigBase : public engine::DataAsset {
  public:
    SS_CLASS(ObjectConfigBase, engine::DataAsset)
    SS_FIELDS()

    // The asset of type T, or null when the resource under T's name is a configuration of
    // another type. Throws ConfigError when there is no configuration under that name.
    template <class T>
    static T* GetConfig() {
        return dynamic_cast<T*>(GetConfig(engine::ClassOf<T>()));
    }
    // The asset of a configuration type (cached). Throws ConfigError
    // ("Имя конфига <full type name> занято не конфигом!") when the resource is missing or is not
    // a configuration, and a ConfigError naming the file, the field and what is wrong when the
    // file is there but does not load; nothing is cached then, so a later request tries again.
    static ObjectConfigBase* GetConfig(const engine::ClassInfo& type);
    // The assets of every registered concrete configuration type, ordered by type name. Fails
    // with ConfigError at the first type whose asset is missing.
    static std::vector<ObjectConfigBase*> GetAllConfigs();
    // The same list without the types whose asset is missing or is not a configuration: each of
    // those adds "<full type name>: <reason>" to `missing`, so one absent asset hides no other.
    static std::vector<ObjectConfigBase*> GetAllConfigs(std::vector<std::string>& missing);
    // What keeps any registered configuration type from loading as itself (missing, broken, out of
    // range, or of another type), one line each; empty when all load. Checked before the game
    // starts, so that no request fails in the middle of play. `missingToo` false skips the types
    // without a file (a scene of its own that needs only some of them).
    static std::vector<std::string> Problems(bool missingToo = true);

    // "Configs/" + the short type name.
    static std::string ResourcePath(const engine::ClassInfo& type);
    // The namespace-qualified C++ name of a reflected type ("game::WeaponConfig").
    static std::string FullTypeName(const engine::ClassInfo& type);

  protected:
    ObjectConfigBase() = default;
};

template <class T>
class ObjectConfig : public ObjectConfigBase {
  public:
    SS_CLASS(ObjectConfig, ObjectConfigBase)
    SS_FIELDS()

    // The asset of type T (fetched again if the cached one is no longer alive).
    static T* Instance() {
        if (T* t = _instance.Get()) return t;
        _instance.Reset(GetConfig<T>());
        return _instance.Get();
    }

  protected:
    ObjectConfig() = default;

  private:
    static inline engine::Ref<T> _instance;
};

}  // namespace game
