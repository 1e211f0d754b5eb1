/*
 * Keeps the list of marked classes and matches the creatable registered classes against it by
 * inheritance.
 */
#include "game/core/config/Singleton.h"

namespace game {

std::vector<const engine::ClassInfo*>& SingletonAttribute::Marked() {
    static auto* marked = new std::vector<const engine::ClassInfo*>();
    return *marked;
}

std::vector<std::string> SingletonAttribute::GetListOfSingletonClassNames() {
    std::vector<std::string> out;
    for (const engine::ClassInfo* c : engine::AllClasses()) {
        if (!c->create) continue;
        for (const engine::ClassInfo* m : Marked())
            if (c->IsA(*m)) {
                out.push_back(c->name);
                // One match is enough; without this, a class deriving from two marked classes
                // would be listed twice.
                break;
            }
    }
    return out;
}

}  // namespace game
