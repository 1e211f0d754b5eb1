// Tuning of the suction gun. Values out of their bounds fail the load (file, key and value). Values
// that would stall the gun (no capacity, no flight speed) or make it fire every frame are reported
// with the file and key when the asset loads and replaced by the defaults.
#pragma once

#include "engine/core/InRange.h"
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

    // Bounds checked at load: a magazine of a thousand, an impulse and speeds far past play.
    engine::InRange<int, 1, 1000> MaxItemsCount = kDefaultMaxItemsCount;
    engine::InRange<int, 0, 100000> ShotPower = 30;
    engine::InRange<float, 0, 60> ShotCooldownTime = kDefaultShotCooldownTime;
    engine::InRange<float, 0, 1000> SuctionSpeed = kDefaultSuctionSpeed;
    bool InfiniteAmmo = false;
    engine::Ref<SuctionEntityBase> Projectile;

    void OnLoaded() override;
    // Replaces unusable values by the defaults; returns one line per problem found.
    std::vector<std::string> Sanitize();
};

}  // namespace game
