// PopupFlow: every call the game's popups make to the game flow above the interface layer, in one
// table the flow fills in when its types are registered (RegisterFlowTypes). The popups never
// include the flow; an empty entry reads as "nothing to show" (0, false, no screen).
#pragma once

namespace game {

class BaseScreen;

struct PopupFlow {
    static inline int (*CurrentLevelIndex)() = nullptr;      // 0 = the first tutorial level
    static inline double (*LevelNumber)() = nullptr;         // the number shown to the player
    static inline void (*SetLevelNumber)(double) = nullptr;  // the win popup counts on
    static inline int (*KilledEnemiesInLevel)() = nullptr;   // the win popup's coin line
    static inline BaseScreen* (*Screen)() = nullptr;         // the screen popups open on
    static inline void (*OpenSettings)() = nullptr;          // the start popup's settings button

    static int CurrentLevel() { return CurrentLevelIndex ? CurrentLevelIndex() : 0; }
    static double ShownLevelNumber() { return LevelNumber ? LevelNumber() : 0; }
    static int Kills() { return KilledEnemiesInLevel ? KilledEnemiesInLevel() : 0; }
    static BaseScreen* PopupScreen() { return Screen ? Screen() : nullptr; }
};

// The saved key of the terms' acceptance (the loader reads it, the terms popup writes it).
inline constexpr const char* kLicenseAcceptKey = "LicenseAccept";

}  // namespace game
