/*
 * Registers the fading, shadow and billboard types with the engine's reflection;
 * RegisterVisualTypes calls it last, so that one call covers these too.
 */
#include "game/visual/VisualAidTypes.h"

#include "engine/core/Reflection.h"
#include "game/visual/Billboard.h"
#include "game/visual/FadeableController.h"
#include "game/visual/FakeShadow.h"

namespace game {

void RegisterVisualAidTypes() {
    using engine::RegisterType;
    RegisterType<FadeableRenderer>();
    RegisterType<LevelFadeableProvider>();
    RegisterType<FadeableController>();
    RegisterType<FakeShadowConfig>();
    RegisterType<FakeShadow>();
    // BillboardBase is abstract, so just its concrete classes are listed.
    RegisterType<CameraBillboard>();
    RegisterType<DirectionBillboard>();
    RegisterType<UIBillboard>();
}

}  // namespace game
