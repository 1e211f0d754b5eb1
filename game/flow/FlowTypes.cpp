#include "game/flow/FlowTypes.h"

#include "game/flow/AppSetup.h"
#include "game/flow/CanvasHelper.h"
#include "game/flow/GameLogic.h"
#include "game/flow/GameScreen.h"
#include "game/flow/LevelManager.h"
#include "game/flow/MainLoader.h"
#include "game/flow/PlayerStats.h"
#include "game/meta/Currency.h"
#include "game/meta/Prices.h"
#include "game/ui/GamePopups.h"
#include "game/visual/VisualVariants.h"

namespace game {

void RegisterFlowTypes() {
    RegisterCurrencyTypes();
    // Prices that ask for wins read the saved wins of the flow layer.
    GameProgressionPrice::WinsCount = &PlayerStats::WinsCount;
    RegisterLevelTypes();
    RegisterGameLoopTypes();
    RegisterPopupTypes();
    RegisterVisualTypes();
    engine::RegisterType<ApplicationConfig>();
    engine::RegisterType<LoadingConfig>();
    engine::RegisterType<LoaderScreen>();
    engine::RegisterType<MainLoader>();
    engine::RegisterType<GameScreen>();
    engine::RegisterType<CanvasHelper>();
}

}  // namespace game
