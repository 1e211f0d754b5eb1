/*
 * Reads and writes three persistent values through SaveSystem under fixed or computed keys. The
 * attempt count has one key per level, built from the index that CurrentLevelIndexSource returns
 * at that moment, so the same call addresses another entry once the level changes.
 */
#include "game/flow/GlobalParameters.h"

#include <cstdint>

#include "game/flow/PlayerStats.h"
#include "game/persistence/SaveSystem.h"

namespace game {

namespace {
constexpr const char* kLevelNumKey = "LEVELNUM";
constexpr const char* kSkinKey = "SkinIDG";

int CurrentLevelIndex() {
    return GlobalParameters::CurrentLevelIndexSource ? GlobalParameters::CurrentLevelIndexSource() : 0;
}
}  // namespace

std::string GlobalParameters::AttemptCountKey(int levelIndex) {
    return "ATTEMPT_COUNT_" + std::to_string(levelIndex);
}

int GlobalParameters::AttemptCount() {
    return SaveSystem::Load<int32_t>(AttemptCountKey(CurrentLevelIndex()), 0);
}
void GlobalParameters::SetAttemptCount(int value) {
    SaveSystem::Save<int32_t>(AttemptCountKey(CurrentLevelIndex()), value);
}

// The number is stored as text, so getter and setter must keep to the same invariant format;
// without a saved entry it starts from "1".
double GlobalParameters::DoubleLevelNumber() {
    return ParseInvariantDouble(SaveSystem::Load(kLevelNumKey, "1"), 1.0);
}
void GlobalParameters::SetDoubleLevelNumber(double value) {
    SaveSystem::Save(kLevelNumKey, FormatInvariantDouble(value));
}

int GlobalParameters::SkinID() {
    return SaveSystem::Load<int32_t>(kSkinKey, 0);
}
void GlobalParameters::SetSkinID(int value) {
    SaveSystem::Save<int32_t>(kSkinKey, value);
}

}  // namespace game
