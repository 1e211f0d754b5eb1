#include "game/core/config/SingletonUtility.h"

#include "engine/core/Scene.h"

namespace game {

std::unordered_map<std::type_index, engine::Ref<engine::Object>>& SingletonUtility::Instances() {
    static auto* map = new std::unordered_map<std::type_index, engine::Ref<engine::Object>>();
    return *map;
}

engine::Transform* SingletonUtility::GetSingletonContainer() {
    if (!_singletonRoot) {
        engine::GameObject* root = engine::GameObject::Find(std::string("/") + RootSingletonName);
        if (!root) root = engine::GameObject::Create(RootSingletonName);
        engine::SceneManager::DontDestroyOnLoad(root);
        _singletonRoot.Reset(root);
    }
    return _singletonRoot->GetTransform();
}

engine::Transform* SingletonUtility::GetOrCreateSingletonChildObject(const std::string& name) {
    engine::Transform* root = GetSingletonContainer();
    for (engine::Transform* child : root->Children())
        if (child->GetGameObject()->Name() == name) return child;
    return engine::GameObject::Create(name, root)->GetTransform();
}

}  // namespace game
