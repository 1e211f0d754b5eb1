/*
 * Supplies the feature switches, a timer that survives restarts, and the load checks of the daily
 * reward. IsTimeOut reloads the saved moment before comparing it with the wall clock;
 * ResetTimerToNow starts a new period by saving the present moment. RemainingTime only computes
 * from the moment in memory, so it needs one of those two calls first.
 */
#include "game/meta/DailyReward.h"

#include <fmt/format.h>

#include <cstdint>

#include "engine/core/Log.h"
#include "game/persistence/SaveSystem.h"

namespace game {

const MetaGameConfig& MetaGameConfig::Current() {
    static const MetaGameConfig allOn;
    try {
        // A null instance and a thrown load error both end at allOn. The lookup is retried at each
        // call, but the warning is logged once.
        if (MetaGameConfig* c = Instance()) return *c;
    } catch (const std::exception& e) {
        static bool told = false;
        if (!told) SS_LOG_WARN("meta-game switches not read ({}); every feature stays on", e.what());
        told = true;
    }
    return allOn;
}

// Timer ---------------------------------------------------------------------------------------
RealTimeTimer::RealTimeTimer(std::string prefsKey, uint32_t durationInSeconds)
    : _prefsKey(std::move(prefsKey)), _durationInSeconds(durationInSeconds) {}

void RealTimeTimer::Load() {
    const Ticks now = engine::WallClock::Now();
    Ticks saved = SaveSystem::Load(_prefsKey, RealTimeTimerSaveData()).DataForSerializable;
    if (saved < 0) {
        SS_LOG_WARN("saved timer '{}' holds a moment before year 1 ({}); read as never started", _prefsKey,
                    saved);
        saved = 0;
    } else if (saved > now && saved - now > DurationTicks()) {
        // The clock went back by more than a period, or the record was edited: waiting until that
        // moment would hold every reward back, so the period starts again from now.
        SS_LOG_WARN("saved timer '{}' is {} s in the future; read as now", _prefsKey,
                    (saved - now) / engine::WallClock::kTicksPerSecond);
        // Saved as well, because IsTimeOut reloads every time: while the record stayed that far
        // ahead, each call would move the moment to now again and no time would pass. With a
        // period of 86400 s, a moment 100000 s ahead is reset, one 50000 s ahead is kept.
        saved = now;
        RealTimeTimerSaveData d;
        d.DataForSerializable = saved;
        SaveSystem::Save(_prefsKey, d);
    }
    _moment = saved;
}

bool RealTimeTimer::IsTimeOut() {
    Load();
    const Ticks now = engine::WallClock::Now();
    // A clock set back gives a negative difference: nothing has passed.
    const Ticks elapsed = now > _moment ? now - _moment : 0;
    // Division drops the fraction and the test is strict: for a duration of 60 s, 60.9 s elapsed
    // gives 60 > 60, false; 61 s is the first to pass.
    return elapsed / engine::WallClock::kTicksPerSecond > static_cast<Ticks>(_durationInSeconds);
}

void RealTimeTimer::ResetTimerToNow() {
    _moment = engine::WallClock::Now();
    RealTimeTimerSaveData d;
    d.DataForSerializable = _moment;
    SaveSystem::Save(_prefsKey, d);
}

RealTimeTimer::Ticks RealTimeTimer::RemainingTime() const {
    return _moment + DurationTicks() - engine::WallClock::Now();
}

// Configuration --------------------------------------------------------------------------------
void StickyFactorConfig::OnLoaded() {
    const AssetPlace at = AssetPlace::Of(this, "Configs/StickyFactorConfig");
    if (DelayBetweenNextRewardInSeconds < 1 || DelayBetweenNextRewardInSeconds > UINT32_MAX)
        at.At("DelayBetweenNextRewardInSeconds")
            .Fail(fmt::format("DelayBetweenNextRewardInSeconds is {}: it must be 1 … {} seconds",
                              DelayBetweenNextRewardInSeconds, UINT32_MAX));
    // Fail throws, so the next line can dereference Rewards.
    if (!Rewards) at.At("Rewards").Fail("Rewards names no shop item");
    if (Rewards->Products.empty())
        at.At("Rewards").Fail("Rewards has no Products: every day shows and pays one product");
}

void RegisterDailyRewardTypes() {
    engine::RegisterType<MetaGameConfig>();
    engine::RegisterType<StickyFactorConfig>();
    engine::RegisterType<MetaExtensionBase>();
    engine::RegisterType<SimpleMetaDisplay>();
}

}  // namespace game
