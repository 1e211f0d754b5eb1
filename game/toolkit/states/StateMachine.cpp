/*
 * Moves between states by asking the current one for its next state on each tick, leaving the old
 * state before entering the new. The machine does not own its states, so it checks that a
 * scene-object state is still alive before using it.
 */
#include "game/toolkit/states/StateMachine.h"

#include "engine/core/SceneObject.h"

namespace game {

bool StateTransition::ShouldTransition() const {
    for (const auto& c : conditions) {
        StateTransitionCondition* cond = c.Get();
        if (!cond || !cond->IsMet()) return false;  // a lost condition cannot be met
    }
    return true;
}

IState* State::ProcessTransitions() {
    // The first transition that passes wins, so list order is priority.
    for (const StateTransition& t : transitions)
        if (t.ShouldTransition()) return t.NextState();
    return nullptr;
}

void State::Enter() {
    GetSceneObject()->SetActive(true);
    _onEnter.Invoke();
}

void State::Exit() {
    GetSceneObject()->SetActive(false);
    _onExit.Invoke();
}

StateMachine::StateMachine(IState* startingState) {
    ChangeState(startingState);
}

IState* StateMachine::CurrentState() const {
    // The id is tested because _current is a raw pointer that would dangle after destruction.
    if (_isObject && !engine::Object::IsAlive(_currentId)) return nullptr;
    return _current;
}

void StateMachine::ChangeState(IState* state) {
    if (IState* cur = CurrentState()) cur->Exit();
    // Recorded before Enter, so a reaction that changes state again leaves this one properly.
    _current = state;
    auto* obj = dynamic_cast<engine::Object*>(state);
    _isObject = obj != nullptr;
    _currentId = obj ? obj->Id() : engine::ObjectId{};
    if (state) state->Enter();
}

void StateMachine::Tick() {
    IState* cur = CurrentState();
    if (!cur) return;
    if (IState* next = cur->ProcessTransitions()) ChangeState(next);
}

StateMachine& StateMachineBehaviour::GetStateMachine() {
    if (!_machine) _machine = std::make_unique<StateMachine>(startingState.Get());
    return *_machine;
}

void StateMachineBehaviour::EachFrame() {
    GetStateMachine().Tick();
}

}  // namespace game
