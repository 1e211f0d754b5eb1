/*
 * Holds the process-wide maps behind PoolHandler and ComponentStorage, and sets up a TransformPool
 * as soon as it is created.
 */
#include "game/core/config/ObjectPool.h"

namespace game {

std::unordered_map<std::string, std::unique_ptr<PoolContainerBase>>& PoolHandler::pools() {
    static auto* map = new std::unordered_map<std::string, std::unique_ptr<PoolContainerBase>>();
    return *map;
}

// The pointers are not owned here: pools() owns the containers, so an entry is valid only while
// its pool stays there.
std::unordered_map<int, PoolContainerBase*>& PoolHandler::inGame() {
    static auto* map = new std::unordered_map<int, PoolContainerBase*>();
    return *map;
}

std::unordered_map<std::type_index, std::unique_ptr<ComponentStorage::SaverBase>>&
ComponentStorage::storage() {
    static auto* map = new std::unordered_map<std::type_index, std::unique_ptr<SaverBase>>();
    return *map;
}

void TransformPool::WhenCreated() {
    // AddPool throws before currentPool is assigned, so it stays null and GetObject returns null.
    try {
        Initialize();
    } catch (const PoolError& e) {
        SS_LOG_ERROR("TransformPool on '{}' (key '{}'): {}", GetSceneObject()->Name(), PoolKey, e.what());
    }
}

}  // namespace game
