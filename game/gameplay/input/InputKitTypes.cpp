/*
 * Registers the input kit's four providers and three readers with the engine's reflection in one
 * call; a new reflected kit type needs its own line here.
 */
#include "game/gameplay/input/InputKitTypes.h"

#include "engine/core/Reflection.h"
#include "game/gameplay/input/InputProviders.h"
#include "game/gameplay/input/InputReaders.h"

namespace game {

void RegisterInputKitTypes() {
    using engine::RegisterType;
    RegisterType<TapInputProvider>();
    RegisterType<HoldInputProvider>();
    RegisterType<SwipeInputProvider>();
    RegisterType<JoystickInputProvider>();
    RegisterType<TouchInputReader>();
    RegisterType<SwipeInputReader>();
    RegisterType<KeyInputReader>();
}

}  // namespace game
