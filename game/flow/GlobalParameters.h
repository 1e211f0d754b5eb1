// Saved game-wide values: the attempt count of the current level, the level number shown to the
// player and the selected skin. Nothing is cached: every get reads the store.
#pragma once

#include <string>

namespace game {

class GlobalParameters {
  public:
    // Attempts of the level current at the moment of the call ("ATTEMPT_COUNT_<index>").
    static int AttemptCount();
    static void SetAttemptCount(int value);
    static std::string AttemptCountKey(int levelIndex);

    static double DoubleLevelNumber();
    static void SetDoubleLevelNumber(double value);

    static int SkinID();
    static void SetSkinID(int value);

    // Where the current level index comes from (the level manager installs itself; 0 without one).
    static inline int (*CurrentLevelIndexSource)() = nullptr;
};

}  // namespace game
