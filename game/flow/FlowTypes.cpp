#include "game/flow/FlowTypes.h"

#include "game/flow/AppSetup.h"
#include "game/flow/CanvasHelper.h"
#include "game/flow/GameLogic.h"
#include "game/flow/GameScreen.h"
#include "game/flow/GlobalParameters.h"
#include "game/flow/LevelManager.h"
#include "game/flow/MainLoader.h"
#include "game/flow/PlayerStats.h"
#include "game/meta/Prices.h"
#include "game/ui/PopupFlow.h"

namespace game {

void RegisterFlowTypes() {
    // Prices that ask for wins read the saved wins of the flow layer.
    GameProgressionPrice::WinsCount = &PlayerStats::WinsCount;
    // The calls the popups below make to the flow.
    PopupFlow::CurrentLevelIndex = &LevelManager::CurrentLevelIndex;
    PopupFlow::LevelNumber = [] { return static_cast<double>(LevelManager::DisplayLevelNumber()); };
    // A run started at a chosen level is not saved, its count of levels reached included.
    PopupFlow::SetLevelNumber = [](double n) {
        if (!LevelManager::StartWasChosen()) GlobalParameters::SetDoubleLevelNumber(n);
    };
    PopupFlow::KilledEnemiesInLevel = &KilledEnemiesInLevel;
    PopupFlow::Screen = []() -> BaseScreen* { return GameScreen::Instance(); };
    PopupFlow::OpenSettings = [] {
        if (GameScreen* s = GameScreen::Instance()) s->Settings();
    };
    engine::RegisterType<ApplicationConfig>();
    engine::RegisterType<LoadingConfig>();
    engine::RegisterType<LoaderScreen>();
    engine::RegisterType<MainLoader>();
    engine::RegisterType<GameScreen>();
    engine::RegisterType<CanvasHelper>();
}

}  // namespace game
