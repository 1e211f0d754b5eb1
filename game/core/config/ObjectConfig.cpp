#include "game/core/config/ObjectConfig.h"

#include <unordered_map>

#include "game/core/events/TypeName.h"

namespace game {

namespace {
// Configuration type -> its loaded asset. Created on first use, never emptied; an entry whose
// asset was destroyed (assets unloaded) counts as absent.
std::unordered_map<const engine::ClassInfo*, engine::Ref<ObjectConfigBase>>& Cache() {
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
    engine::Object* loaded = engine::Resources::Load(ResourcePath(type));
    auto* config = dynamic_cast<ObjectConfigBase*>(loaded);
    if (!config) throw ConfigError("Имя конфига " + FullTypeName(type) + " занято не конфигом!");
    cache[&type] = engine::Ref<ObjectConfigBase>(config);
    return config;
}

std::vector<ObjectConfigBase*> ObjectConfigBase::GetAllConfigs() {
    const engine::ClassInfo& base = engine::ClassOf<ObjectConfigBase>();
    std::vector<ObjectConfigBase*> out;
    for (const engine::ClassInfo* c : engine::AllClasses())  // sorted by name
        if (c->create && c != &base && c->IsA(base)) out.push_back(GetConfig(*c));
    return out;
}

}  // namespace game
