// Props of a segment: placed at marked points when the segment starts, listed while they lie on
// the floor, and refilled in random batches into an area when the floor runs empty.
//
// Index
//   PropsConfig          the prop templates (small and big) and a random pick
//   SpawnPoint           a marker
//   Spawner<T>           instantiates templates under a parent, turned about the vertical axis
//   SuctionPropsSpawner  Init, HasItems, SpawnAdditionalItems, RemoveFromList
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InRange.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/combat/DamageZones.h"
#include "game/core/config/ObjectConfig.h"
#include "game/gameplay/entities/SuctionEntityBase.h"
#include "game/gameplay/entities/SuctionEntityEnemy.h"

namespace engine {
class Collider;
}

namespace game {

class PropsConfig : public ObjectConfig<PropsConfig> {
  public:
    SS_CLASS(PropsConfig, ObjectConfig<PropsConfig>)
    SS_FIELDS(_enemyTemplate, SuckedSmallProps, SuckedBigProps)

    // A uniformly random template of the big or the small list (null when that list is empty).
    SuctionProps* GetRandomProps(bool isBig) const;

    engine::Ref<SuctionEntityEnemy> _enemyTemplate;
    std::vector<engine::Ref<SuctionProps>> SuckedSmallProps;
    std::vector<engine::Ref<SuctionProps>> SuckedBigProps;

    void OnLoaded() override;
};

class SpawnPoint : public engine::Behaviour {
  public:
    SS_CLASS(SpawnPoint, engine::Behaviour)
    SS_FIELDS()
    engine::Vector3 Pos() const { return GetTransform()->Position(); }
};

template <class T>
class Spawner : public engine::Behaviour {
  public:
    SS_CLASS(Spawner, engine::Behaviour)
    SS_FIELDS(_itemsParent)

    // A copy of `tpl` at `position` under the items parent, turned by a random whole number of degrees.
    virtual T* SpawnItem(const T* tpl, engine::Vector3 position) {
        if (!tpl) return nullptr;
        const float yaw = static_cast<float>(engine::Random::Range(0, 360));
        return engine::Instantiate(tpl, position, engine::Quat::Euler(0, yaw, 0), _itemsParent.Get());
    }
    virtual void DestroyItem(T* item) {
        if (item) engine::Object::Destroy(item->GetSceneObject());
    }

    engine::Ref<engine::Transform> _itemsParent;
};

class SuctionPropsSpawner : public Spawner<SuctionProps>, public IEntityHandler<SuctionProps> {
  public:
    SS_CLASS(SuctionPropsSpawner, Spawner<SuctionProps>)
    SS_FIELDS(_spawnPointsContentForSmallEntity, _spawnPointsContentForBigEntity, _spawnAdditionalItemsArea,
              _additionalSmallItemsCount, _additionalBigItemsCount, _spawnRandomFromCollider)

    void Init();
    bool HasItems() const { return !_suctionEntityList.empty(); }
    size_t Count() const { return _suctionEntityList.size(); }
    void SpawnAdditionalItems();
    void RemoveFromList(SuctionProps* prop) override;
    void DestroyItem(SuctionProps* item) override;
    const std::vector<SuctionProps*>& Listed() const { return _suctionEntityList; }

    engine::Ref<engine::Transform> _spawnPointsContentForSmallEntity;
    engine::Ref<engine::Transform> _spawnPointsContentForBigEntity;
    engine::Ref<engine::Collider> _spawnAdditionalItemsArea;
    // Props added when the floor runs empty; bounded so a refill cannot flood the level.
    engine::InRange<float, 0, 100> _additionalSmallItemsCount = 2.0f;
    engine::InRange<float, 0, 100> _additionalBigItemsCount = 1.0f;
    bool _spawnRandomFromCollider = false;

  private:
    SuctionProps* SpawnAdopted(const SuctionProps* tpl, engine::Vector3 position);
    void SpawnBatch(float count, bool isBig);
    void CheckEmpty();
    engine::Ref<PropsConfig> _propsConfig;
    std::vector<SpawnPoint*> _spawnPointsForSmallEntity;
    std::vector<SpawnPoint*> _spawnPointsForBigEntity;
    std::vector<SuctionProps*> _suctionEntityList;  // props leave the list before they are destroyed
};

}  // namespace game
