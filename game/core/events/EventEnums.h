// Every enumeration the game raises or subscribes on the event bus. Keys are enumerator names,
// so `MainEvents::Clear` and `MainEnumEvent::Clear` are one key.
#pragma once

#include <cstdint>

#include "engine/core/Reflection.h"

namespace game {

// The game loop.
enum class MainEnumEvent : int32_t {
    NextLevel = 0,       // none
    Restart = 1,         // none
    Win = 2,             // none
    Fail = 3,            // none
    Pause = 4,           // none
    Clear = 5,           // none
    PrepareLevel = 6,    // LevelDataBase*
    PreparePlayer = 7,   // LevelDataBase*
    PrepareGame = 8,     // none
    GeneratePlayer = 9,  // none
    SetFinishPoint = 10  // engine::Transform* (may be null)
};

// State changes of a level.
enum class GameStatesEM : int32_t { Paused = 0, EndGame = 1, StartGame = 2, OnWin = 3, OnFail = 4 };

// Requests to open the game loop's popups (OpenWinPopup carries a CurrencyReward*).
enum class PopupsEnum : int32_t { OpenStartGame = 0, OpenLosePopup = 1, OpenWinPopup = 2 };

// Progress through the segments of a level.
enum class LevelEnum : int32_t {
    SegmentDone = 0,
    SetNextStage = 1,
    EndItemsInSegment = 2,
    EndPlayerItems = 3
};

// The player's weapon and movement (the first two carry SuctionWeapon::WeaponMode).
enum class PlayerEnum : int32_t { SwitchWeaponMode = 0, WeaponModeSwitched = 1, ReachDestination = 2 };

// Level and player generation (SetPlayer carries Player*).
enum class GenerateEnumEM : int32_t { Generate = 0, Update = 1, SetPlayer = 2 };

// Camera shake.
enum class CameraEM : int32_t { StopShake = 0, StartShake = 1 };

// Pointer input (PointerDown / PointerUp carry the screen position as engine::Vector2).
enum class InputEvents : int32_t { PointerDown = 0, PointerUp = 1, PointerHoldBegin = 2, PointerHoldEnd = 3 };

// Older names of the game loop's keys; nothing raises them any more.
enum class MainEvents : int32_t {
    Clear = 0,
    PreparePlayer = 1,
    PrepareLevel = 2,
    PrepareGame = 3,
    GameStarted = 4,
    GameEnded = 5
};

}  // namespace game

SS_ENUM_NAMES(game::MainEnumEvent, NextLevel, Restart, Win, Fail, Pause, Clear, PrepareLevel, PreparePlayer,
              PrepareGame, GeneratePlayer, SetFinishPoint)
SS_ENUM_NAMES(game::GameStatesEM, Paused, EndGame, StartGame, OnWin, OnFail)
SS_ENUM_NAMES(game::PopupsEnum, OpenStartGame, OpenLosePopup, OpenWinPopup)
SS_ENUM_NAMES(game::LevelEnum, SegmentDone, SetNextStage, EndItemsInSegment, EndPlayerItems)
SS_ENUM_NAMES(game::PlayerEnum, SwitchWeaponMode, WeaponModeSwitched, ReachDestination)
SS_ENUM_NAMES(game::GenerateEnumEM, Generate, Update, SetPlayer)
SS_ENUM_NAMES(game::CameraEM, StopShake, StartShake)
SS_ENUM_NAMES(game::InputEvents, PointerDown, PointerUp, PointerHoldBegin, PointerHoldEnd)
SS_ENUM_NAMES(game::MainEvents, Clear, PreparePlayer, PrepareLevel, PrepareGame, GameStarted, GameEnded)
