/*
 * Runs the start callback inside Init, then the completion callback either on an animation event
 * or after a delay.
 */
#include "game/toolkit/roots/TriggerProvider.h"

namespace game {

void AnimationTriggerProvider::Init(std::function<void()> onStarted, std::function<void()> onCompleted) {
    _onStarted = std::move(onStarted);
    _onCompleted = std::move(onCompleted);
    OnStarted();
}

void AnimationTriggerProvider::OnStarted() {
    auto cb = std::move(_onStarted);
    _onStarted = nullptr;
    if (cb) cb();
}

void AnimationTriggerProvider::OnCompleted() {
    // Emptied before the call, so a repeated event does nothing, and a callback that calls Init
    // again keeps the new pair.
    auto cb = std::move(_onCompleted);
    _onCompleted = nullptr;
    if (cb) cb();
}

void DelayTriggerProvider::Init(std::function<void()> onStarted, std::function<void()> onCompleted) {
    if (onStarted) onStarted();
    if (!onCompleted) return;
    // A provider that cannot run routines still completes, so a root never hangs half-shown.
    if (!IsActiveAndEnabled()) {
        onCompleted();
        return;
    }
    InvokeAtTime(_delay, std::move(onCompleted));
}

}  // namespace game
