/*
 * Forwards the engine's frame hooks to Input and InputInjector, keeping no state of its own;
 * shutdown empties the queue and resets Input.
 */
#include "engine/input/InputSystem.h"

#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"

namespace engine {

InputSystem& InputSystem::Instance() {
    static InputSystem s;
    return s;
}

void InputSystem::OnFrameBegin() {
    Input::BeginFrameOnce();
}

void InputSystem::OnInput() {
    InputInjector::ApplyPending();
}

void InputSystem::OnShutdown() {
    InputInjector::Clear();
    Input::Reset();
}

}  // namespace engine
