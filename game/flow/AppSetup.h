// Start-up: the target frame rate, and the name of the scene the loader loads.
//
// Index
//   ApplicationConfig   TargetFrameRate
//   LoadingConfig       GameSceneName
//   AppSetup            Init: run once when the application starts
#pragma once

#include <string>

#include "engine/core/InRange.h"
#include "game/core/config/ObjectConfig.h"
#include "game/ui/PopupFlow.h"

namespace game {

class ApplicationConfig : public ObjectConfig<ApplicationConfig> {
  public:
    SS_CLASS(ApplicationConfig, ObjectConfig<ApplicationConfig>)
    SS_FIELDS(TargetFrameRate)
    engine::InRange<int, -1, 1000> TargetFrameRate = 60;  // -1: uncapped
};

class LoadingConfig : public ObjectConfig<LoadingConfig> {
  public:
    SS_CLASS(LoadingConfig, ObjectConfig<LoadingConfig>)
    SS_FIELDS(GameSceneName)
    std::string GameSceneName = "Game";
};

class AppSetup {
  public:
    static constexpr const char* LicenseAcceptKey = kLicenseAcceptKey;
    // Sets the target frame rate from ApplicationConfig (60 when the configuration is missing) and
    // creates the quests updater when quests are on.
    static void Init();
    static void SetTargetFrameRate(int frameRate);
};

}  // namespace game
