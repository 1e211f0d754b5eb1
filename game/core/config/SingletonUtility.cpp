/*
 * Finds or creates the persistent root object and its named children. Looking up a child goes
 * through the root call first, so the root exists before its children are searched.
 */
#include "game/core/config/SingletonUtility.h"

#include "engine/core/Scene.h"

namespace game {

std::unordered_map<std::type_index, engine::Ref<engine::Object>>& SingletonUtility::Instances() {
    static auto* map = new std::unordered_map<std::type_index, engine::Ref<engine::Object>>();
    return *map;
}

engine::Transform* SingletonUtility::GetSingletonContainer() {
    // The Ref tests false once its object is destroyed, so the next call finds or creates a root
    // again.
    if (!_singletonRoot) {
        engine::SceneObject* root = engine::SceneObject::Find(std::string("/") + RootSingletonName);
        if (!root) root = engine::SceneObject::Create(RootSingletonName);
        engine::SceneLoader::KeepAcrossLoads(root);
        _singletonRoot.Reset(root);
    }
    return _singletonRoot->GetTransform();
}

engine::Transform* SingletonUtility::GetOrCreateSingletonChildObject(const std::string& name) {
    engine::Transform* root = GetSingletonContainer();
    // Only direct children are compared, and the first with the name wins.
    for (engine::Transform* child : root->Children())
        if (child->GetSceneObject()->Name() == name) return child;
    return engine::SceneObject::Create(name, root)->GetTransform();
}

}  // namespace game
