// Today's daily reward already collected: the start popup then opens nothing over itself, for
// tests of other popups and of play.
#pragma once

#include <cstdint>

#include "engine/core/WallClock.h"
#include "game/meta/RealTimeTimerSaveData.h"
#include "game/persistence/SaveSystem.h"

namespace testsupport {

inline void MarkDailyRewardTaken() {
    game::RealTimeTimerSaveData timer;
    timer.DataForSerializable = engine::WallClock::Now();
    game::SaveSystem::Save("Meta.Daily.Timer", timer);
    game::SaveSystem::Save<int32_t>("Meta.Daily.CanTake", 0);
}

}  // namespace testsupport
