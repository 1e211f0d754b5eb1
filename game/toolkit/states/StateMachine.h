// Scene state machines: states are components with transitions guarded by condition
// components; a driver component ticks the machine each frame. Entering a state switches its
// scene object on and fires its reactions; leaving switches it off.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"

namespace game {

class State;

class IState {
  public:
    virtual ~IState() = default;
    virtual IState* ProcessTransitions() = 0;  // the next state, or null
    virtual void Enter() = 0;
    virtual void Exit() = 0;
};

class StateTransitionCondition : public engine::Behaviour {
  public:
    SS_CLASS(StateTransitionCondition, engine::Behaviour)
    SS_FIELDS()
    virtual bool IsMet() = 0;
};

struct StateTransition : public engine::Reflectable {
    SS_CLASS(StateTransition, engine::Reflectable)
    SS_FIELDS(nextState, conditions)
    engine::Ref<State> nextState;
    std::vector<engine::Ref<StateTransitionCondition>> conditions;
    State* NextState() const { return nextState.Get(); }
    // Every condition met, checked in order up to the first that is not (none: always).
    bool ShouldTransition() const;
};

class State : public engine::Behaviour, public IState {
  public:
    SS_CLASS(State, engine::Behaviour)
    SS_FIELDS(transitions, _onEnter, _onExit)
    std::vector<StateTransition> transitions;

    IState* ProcessTransitions() override;
    void Enter() override;
    void Exit() override;
    engine::CallbackList<>& OnEnterReactions() { return _onEnter; }
    engine::CallbackList<>& OnExitReactions() { return _onExit; }

  private:
    engine::CallbackList<> _onEnter;
    engine::CallbackList<> _onExit;
};

class StateMachine {
  public:
    explicit StateMachine(IState* startingState);
    IState* CurrentState() const;
    void ChangeState(IState* state);
    void Tick();

  private:
    IState* _current = nullptr;
    engine::ObjectId _currentId;  // a state that is a scene object reads as none once destroyed
    bool _isObject = false;
};

class StateMachineBehaviour : public engine::Behaviour {
  public:
    SS_CLASS(StateMachineBehaviour, engine::Behaviour)
    SS_FIELDS(startingState)
    engine::Ref<State> startingState;

    // Created with the starting state (entering it) on first use.
    StateMachine& GetStateMachine();
    void ChangeState(IState* state) { GetStateMachine().ChangeState(state); }

    void EachFrame() override;

  private:
    std::unique_ptr<StateMachine> _machine;
};

}  // namespace game
