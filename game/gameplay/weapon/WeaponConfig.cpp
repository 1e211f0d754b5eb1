/*
 * Registers the gun's tuning values under their asset key names and repairs them after loading.
 * OnLoaded runs Sanitize, which overwrites unusable members in place and hands back one message
 * per repair; each is logged as an error, and loading goes on.
 */
#include "game/gameplay/weapon/WeaponConfig.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/gameplay/entities/SuctionEntityBase.h"

namespace game {

void WeaponConfig::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::MaxItemsCount>("MaxItemsCount");
    b.Field<&Self::ShotPower>("ShotPower");
    b.Field<&Self::ShotCooldownTime>("ShotCooldownTime");
    b.Field<&Self::SuctionSpeed>("SuctionSpeed");
    b.Field<&Self::InfiniteAmmo>("InfiniteAmmo");
    b.Field<&Self::Projectile>("Projectile");
}

std::vector<std::string> WeaponConfig::Sanitize() {
    std::vector<std::string> problems;
    if (MaxItemsCount < 1) {
        problems.push_back("MaxItemsCount is " + std::to_string(MaxItemsCount) +
                           ": the magazine must hold at least 1 item; using " +
                           std::to_string(kDefaultMaxItemsCount));
        // The message above is built first, so it reports the rejected value and not the default.
        MaxItemsCount = kDefaultMaxItemsCount;
    }
    // Written as a negated test because NaN compares false with everything: NaN > 0 is false, so
    // it is caught here. A cooldown of exactly 0 lies inside the field's 0 to 60 range, yet it is
    // replaced by 0.75.
    if (!(ShotCooldownTime > 0) || !std::isfinite(ShotCooldownTime.Value())) {
        problems.push_back("ShotCooldownTime is " + std::to_string(ShotCooldownTime) +
                           ": the cooldown must be above 0 seconds; using 0.75");
        ShotCooldownTime = kDefaultShotCooldownTime;
    }
    if (!(SuctionSpeed > 0) || !std::isfinite(SuctionSpeed.Value())) {
        problems.push_back("SuctionSpeed is " + std::to_string(SuctionSpeed) +
                           ": a flight must end, the speed must be above 0; using 2.5");
        SuctionSpeed = kDefaultSuctionSpeed;
    }
    if (InfiniteAmmo && !Projectile) {
        problems.push_back("InfiniteAmmo is on but no Projectile is set; InfiniteAmmo switched off");
        InfiniteAmmo = false;
    }
    return problems;
}

void WeaponConfig::OnLoaded() {
    std::string file = engine::Resources::PathOf(this);
    if (file.empty()) file = "Configs/WeaponConfig";
    for (const std::string& p : Sanitize()) SS_LOG_ERROR("{}: {}", file, p);
}

}  // namespace game
