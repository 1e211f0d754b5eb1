/*
 * Fills a segment with loose props and keeps the list that tells when its floor is empty. Init
 * adopts the props already under the items parent, then adds a random one at each marked point;
 * refills place batches at random positions in an area. New props pass through SpawnAdopted, which
 * initialises and lists them. They leave through RemoveFromList or DestroyItem, and both end in
 * CheckEmpty, which announces an empty list.
 */
#include "game/gameplay/entities/SuctionPropsSpawner.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"

namespace game {

using engine::Vector3;

SuctionProps* PropsConfig::GetRandomProps(bool isBig) const {
    const auto& list = isBig ? SuckedBigProps : SuckedSmallProps;
    if (list.empty()) return nullptr;
    // The upper end of the range is exclusive: three templates give an index of 0, 1 or 2. An
    // unresolved entry comes back as null, and SpawnItem then creates nothing.
    return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))].Get();
}

void PropsConfig::OnLoaded() {
    // This only reports. Bad entries stay in the lists, and a pick that hits one spawns no prop.
    auto check = [](const std::vector<engine::Ref<SuctionProps>>& list, const char* key) {
        if (list.empty()) SS_LOG_ERROR("Configs/PropsConfig: {} is empty, no such props can be spawned", key);
        for (size_t i = 0; i < list.size(); ++i)
            if (!list[i]) SS_LOG_ERROR("Configs/PropsConfig: {}[{}] is not a prop template", key, i);
    };
    check(SuckedSmallProps, "SuckedSmallProps");
    check(SuckedBigProps, "SuckedBigProps");
}

void SuctionPropsSpawner::Init() {
    _propsConfig = PropsConfig::Instance();
    _spawnPointsForSmallEntity.clear();
    _spawnPointsForBigEntity.clear();
    if (engine::Transform* t = _spawnPointsContentForSmallEntity.Get())
        t->GetSceneObject()->GetComponentsInChildren(_spawnPointsForSmallEntity);
    if (engine::Transform* t = _spawnPointsContentForBigEntity.Get())
        t->GetSceneObject()->GetComponentsInChildren(_spawnPointsForBigEntity);

    if (engine::Transform* parent = _itemsParent.Get()) {
        std::vector<SuctionProps*> present;
        parent->GetSceneObject()->GetComponentsInChildren(present);
        for (SuctionProps* p : present) {
            // Props already listed are passed over, so a repeated Init does not list them twice.
            // The marked points below still get a new prop on each call.
            if (std::find(_suctionEntityList.begin(), _suctionEntityList.end(), p) !=
                _suctionEntityList.end())
                continue;
            p->Init(this);
            _suctionEntityList.push_back(p);
        }
    }
    if (_spawnRandomFromCollider) SpawnAdditionalItems();
    PropsConfig* cfg = _propsConfig.Get();
    if (!cfg) return;
    for (SpawnPoint* sp : _spawnPointsForSmallEntity) SpawnAdopted(cfg->GetRandomProps(false), sp->Pos());
    for (SpawnPoint* sp : _spawnPointsForBigEntity) SpawnAdopted(cfg->GetRandomProps(true), sp->Pos());
}

SuctionProps* SuctionPropsSpawner::SpawnAdopted(const SuctionProps* tpl, Vector3 position) {
    SuctionProps* p = SpawnItem(tpl, position);
    if (!p) return nullptr;
    p->Init(this);
    _suctionEntityList.push_back(p);
    return p;
}

void SuctionPropsSpawner::SpawnBatch(float count, bool isBig) {
    PropsConfig* cfg = _propsConfig.Get();
    engine::Collider* area = _spawnAdditionalItemsArea.Get();
    if (!cfg || !area) return;
    // Positions are drawn from the box around the collider, not from its exact shape.
    const engine::Bounds b = area->Bounds();
    // A fractional count rounds up: with 2.5, i runs through 0, 1 and 2, which makes three props.
    // A count of 0 makes none.
    for (int i = 0; static_cast<float>(i) < count; ++i) {
        const Vector3 mn = b.Min(), mx = b.Max();
        const Vector3 at{engine::Random::Range(mn.x, mx.x), engine::Random::Range(mn.y, mx.y),
                         engine::Random::Range(mn.z, mx.z)};
        SpawnAdopted(cfg->GetRandomProps(isBig), at);
    }
}

void SuctionPropsSpawner::SpawnAdditionalItems() {
    // The config is looked up here as well, so a refill does not depend on Init having run.
    if (!_propsConfig) _propsConfig = PropsConfig::Instance();
    SpawnBatch(_additionalSmallItemsCount, false);
    SpawnBatch(_additionalBigItemsCount, true);
}

void SuctionPropsSpawner::CheckEmpty() {
    // A spawner that is switched off or going away (its level torn down) announces nothing.
    if (!IsActiveAndEnabled() || IsDestroyRequested() || GetSceneObject()->IsDestroyRequested()) return;
    // The event goes out on each call that finds the list empty, not just on the change to empty.
    if (_suctionEntityList.empty()) EventManager::Invoke(LevelEnum::EndItemsInSegment);
}

void SuctionPropsSpawner::RemoveFromList(SuctionProps* prop) {
    auto it = std::find(_suctionEntityList.begin(), _suctionEntityList.end(), prop);
    if (it != _suctionEntityList.end()) _suctionEntityList.erase(it);
    CheckEmpty();
}

void SuctionPropsSpawner::DestroyItem(SuctionProps* item) {
    auto it = std::find(_suctionEntityList.begin(), _suctionEntityList.end(), item);
    // The list holds raw pointers, so the prop has to leave it before its object is destroyed.
    if (it != _suctionEntityList.end()) _suctionEntityList.erase(it);
    Spawner<SuctionProps>::DestroyItem(item);
    CheckEmpty();
}

}  // namespace game
