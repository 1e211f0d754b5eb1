// The meta-game switches, the saved real-time timer and the daily reward's configuration.
//
// Index
//   MetaGameConfig       EnableMetaGame and the three feature switches (each also needs it)
//   RealTimeTimer        a period measured in local time and saved under a key, so it runs on
//                        while the game is closed
//   StickyFactorConfig   the period of the daily reward and the shop item whose products are the days
//   MetaExtensionBase, SimpleMetaDisplay   display data of a meta-game feature
//
// Times are 100-ns ticks of engine::WallClock (never the system clock). The clock may go back (the
// player sets the date back): elapsed time then counts as 0, and a saved moment later than now plus
// the period is read as now, with a warning, so a reward is never paid twice and never lost for years.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/WallClock.h"
#include "engine/render/UiBatch.h"
#include "game/core/config/ObjectConfig.h"
#include "game/meta/RealTimeTimerSaveData.h"
#include "game/meta/ShopItem.h"

namespace game {

class MetaGameConfig : public ObjectConfig<MetaGameConfig> {
  public:
    SS_CLASS(MetaGameConfig, ObjectConfig<MetaGameConfig>)
    SS_FIELDS(EnableMetaGame, _enableQuests, _enableStickyFactor, _enableSkinsShop)

    bool EnableMetaGame = true;
    bool _enableQuests = true;
    bool _enableStickyFactor = true;
    bool _enableSkinsShop = true;

    bool EnableQuests() const { return EnableMetaGame && _enableQuests; }
    bool EnableStickyFactor() const { return EnableMetaGame && _enableStickyFactor; }
    bool EnableSkinsShop() const { return EnableMetaGame && _enableSkinsShop; }
    // The shipped switches, or all on when the configuration is missing or broken (logged).
    static const MetaGameConfig& Current();
};

class RealTimeTimer {
  public:
    using Ticks = engine::WallClock::Ticks;
    RealTimeTimer(std::string prefsKey, uint32_t durationInSeconds);

    // Reads the saved moment; true when more whole seconds than the duration have passed since.
    // A timer never saved has run out.
    bool IsTimeOut();
    // The moment becomes now, in memory and saved.
    void ResetTimerToNow();
    // Moment + duration − now, in ticks (negative once run out).
    Ticks RemainingTime() const;
    double RemainingSeconds() const {
        return static_cast<double>(RemainingTime()) / engine::WallClock::kTicksPerSecond;
    }
    Ticks Moment() const { return _moment; }
    const std::string& PrefsKey() const { return _prefsKey; }
    uint32_t DurationInSeconds() const { return _durationInSeconds; }
    Ticks DurationTicks() const {
        return static_cast<Ticks>(_durationInSeconds) * engine::WallClock::kTicksPerSecond;
    }

  private:
    void Load();
    std::string _prefsKey;
    uint32_t _durationInSeconds;
    Ticks _moment = 0;
};

class StickyFactorConfig : public ObjectConfig<StickyFactorConfig> {
  public:
    SS_CLASS(StickyFactorConfig, ObjectConfig<StickyFactorConfig>)
    SS_FIELDS(DelayBetweenNextRewardInSeconds, Rewards)

    // 1 … 4294967295 (an unsigned 32-bit count of seconds), checked at load.
    int64_t DelayBetweenNextRewardInSeconds = 86400;
    uint32_t PeriodSeconds() const { return static_cast<uint32_t>(DelayBetweenNextRewardInSeconds); }
    // The days are its Products, in order; each day pays its own product once.
    engine::Ref<ShopItem> Rewards;

    size_t DayCount() const { return Rewards ? Rewards->Products.size() : 0; }
    // A period outside 1 … 2^32 − 1 s, no shop item or a shop item without products fail the load (file and
    // field).
    void OnLoaded() override;
};

class MetaExtensionBase : public engine::DataAsset {
  public:
    SS_CLASS(MetaExtensionBase, engine::DataAsset)
    SS_FIELDS()
    virtual ~MetaExtensionBase() = default;
};

class SimpleMetaDisplay : public MetaExtensionBase {
  public:
    SS_CLASS(SimpleMetaDisplay, MetaExtensionBase)
    SS_FIELDS(Icon, Background)
    engine::Ref<engine::Texture> Icon;
    engine::Ref<engine::Texture> Background;
};

void RegisterDailyRewardTypes();

}  // namespace game
