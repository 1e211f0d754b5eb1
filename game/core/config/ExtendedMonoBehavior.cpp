/*
 * Starts coroutines that wait for a time or a condition and then run a callback. The callables are
 * moved into by-value coroutine parameters, which live in the coroutine frame and so outlast the
 * caller's own copies.
 */
#include "game/core/config/ExtendedMonoBehavior.h"

#include "engine/core/Log.h"

namespace game {

engine::RoutineHandle ExtendedMonoBehavior::InvokeAtTime(float time, std::function<void()> endAction) {
    return StartRoutine(AtTime(time, std::move(endAction)));
}

engine::RoutineHandle ExtendedMonoBehavior::InvokeAtCondition(std::function<bool()> cond,
                                                              std::function<void()> endAction) {
    // Calling an empty std::function throws std::bad_function_call, so it is refused before
    // AtCondition can evaluate it.
    if (!cond) {
        SS_LOG_ERROR("InvokeAtCondition on '{}': no condition given", Name());
        return {};
    }
    return StartRoutine(AtCondition(std::move(cond), std::move(endAction)));
}

engine::Routine ExtendedMonoBehavior::AtTime(float time, std::function<void()> endAction) {
    co_await engine::WaitSeconds(time);
    if (endAction) endAction();
}

engine::Routine ExtendedMonoBehavior::AtCondition(std::function<bool()> cond,
                                                  std::function<void()> endAction) {
    while (!cond()) co_await engine::NextFrame();
    if (endAction) endAction();
}

}  // namespace game
