// Tuning of the suction gun. Values that would stall the gun (no capacity, no flight speed) or
// make it fire every frame are reported with the file and key when the asset loads and replaced
// by the defaults.
#pragma once

#include "engine/core/Reflection.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

class SuctionEntityBase;

class WeaponConfig : public ObjectConfig<WeaponConfig> {
  public:
    SS_CLASS(WeaponConfig, ObjectConfig<WeaponConfig>)
    static void ReflectFields(engine::ClassBuilder<Self>& b);

    static constexpr int kDefaultMaxItemsCount = 10;
    static constexpr float kDefaultShotCooldownTime = 0.75f;
    static constexpr float kDefaultSuctionSpeed = 2.5f;

    int MaxItemsCount = kDefaultMaxItemsCount;
    int ShotPower = 30;
    float ShotCooldownTime = kDefaultShotCooldownTime;
    float SuctionSpeed = kDefaultSuctionSpeed;
    bool InfiniteAmmo = false;
    engine::Ref<SuctionEntityBase> Projectile;

    void OnLoaded() override;
    // Replaces unusable values by the defaults; returns one line per problem found.
    std::vector<std::string> Sanitize();
};

}  // namespace game
