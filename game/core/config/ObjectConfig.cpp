/*
 * Finds configuration assets by type and keeps them in one map keyed by the address of the type's
 * ClassInfo. GetConfig does the lookup and the load, while Problems and both GetAllConfigs walk
 * the registered classes and call it for each concrete configuration type, so checking them up
 * front also fills the cache. A failed request leaves GetConfig as a ConfigError, which the walks
 * either let through or turn into text.
 */
#include "game/core/config/ObjectConfig.h"

#include <unordered_map>

#include "game/core/events/TypeName.h"

namespace game {

namespace {
// Configuration type -> its loaded asset. Created on first use, never emptied; an entry whose
// asset was destroyed (assets unloaded) counts as absent.
std::unordered_map<const engine::ClassInfo*, engine::Ref<ObjectConfigBase>>& Cache() {
    // Allocated once and not deleted, so no static destructor runs for the map at exit.
    static auto* cache = new std::unordered_map<const engine::ClassInfo*, engine::Ref<ObjectConfigBase>>();
    return *cache;
}
}  // namespace

std::string ObjectConfigBase::ResourcePath(const engine::ClassInfo& type) {
    return "Configs/" + type.name;
}

std::string ObjectConfigBase::FullTypeName(const engine::ClassInfo& type) {
    return type.cppType ? DemangleTypeName(*type.cppType) : type.name;
}

ObjectConfigBase* ObjectConfigBase::GetConfig(const engine::ClassInfo& type) {
    auto& cache = Cache();
    auto it = cache.find(&type);
    if (it != cache.end()) {
        if (ObjectConfigBase* c = it->second.Get()) return c;
        cache.erase(it);
    }
    const std::string path = ResourcePath(type);
    // Stays null when the load throws for a file that is absent, so that case falls through to the
    // error after the cast; a file that exists throws with its own reason instead.
    engine::Object* loaded = nullptr;
    try {
        loaded = engine::Resources::LoadChecked(path);
    } catch (const engine::AssetError& e) {
        // A file that is there but broken: say where, not that the name is taken.
        if (!engine::Resources::FindFile(path).empty())
            throw ConfigError("configuration " + path + " does not load: " + e.what());
    }
    // Only the common base is checked. If Configs/WeaponConfig holds some other configuration
    // type, that asset is cached and returned; the typed GetConfig then yields null and Problems
    // reports the mismatch.
    auto* config = dynamic_cast<ObjectConfigBase*>(loaded);
    if (!config) throw ConfigError("Имя конфига " + FullTypeName(type) + " занято не конфигом!");
    cache[&type] = engine::Ref<ObjectConfigBase>(config);
    return config;
}

std::vector<std::string> ObjectConfigBase::Problems(bool missingToo) {
    const engine::ClassInfo& base = engine::ClassOf<ObjectConfigBase>();
    std::vector<std::string> out;
    for (const engine::ClassInfo* c : engine::AllClasses()) {
        if (!c->create || c == &base || !c->IsA(base)) continue;
        if (!missingToo && engine::Resources::FindFile(ResourcePath(*c)).empty()) continue;
        try {
            const ObjectConfigBase* config = GetConfig(*c);
            if (!config->GetClass().IsA(*c))
                out.push_back(ResourcePath(*c) + " holds a " + config->GetClass().name + ", not a " +
                              c->name);
        } catch (const ConfigError& e) {
            // GetConfig throws for an absent file and for unusable content alike, so the file is
            // looked up again to choose the wording.
            const bool missing = engine::Resources::FindFile(ResourcePath(*c)).empty();
            out.push_back(missing ? ResourcePath(*c) + ": no such file (" + e.what() + ")" : e.what());
        }
    }
    return out;
}

std::vector<ObjectConfigBase*> ObjectConfigBase::GetAllConfigs() {
    const engine::ClassInfo& base = engine::ClassOf<ObjectConfigBase>();
    std::vector<ObjectConfigBase*> out;
    for (const engine::ClassInfo* c : engine::AllClasses())  // sorted by name
        if (c->create && c != &base && c->IsA(base)) out.push_back(GetConfig(*c));
    return out;
}

std::vector<ObjectConfigBase*> ObjectConfigBase::GetAllConfigs(std::vector<std::string>& missing) {
    const engine::ClassInfo& base = engine::ClassOf<ObjectConfigBase>();
    std::vector<ObjectConfigBase*> out;
    for (const engine::ClassInfo* c : engine::AllClasses()) {
        if (!c->create || c == &base || !c->IsA(base)) continue;
        try {
            out.push_back(GetConfig(*c));
        } catch (const ConfigError& e) {
            // Entries are appended, so whatever the caller's vector already held stays in it.
            missing.push_back(FullTypeName(*c) + ": " + e.what());
        }
    }
    return out;
}

}  // namespace game
