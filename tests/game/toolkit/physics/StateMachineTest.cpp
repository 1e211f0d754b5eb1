/*
 * Drives a state machine through its transitions, first by hand with Tick and then through a
 * component ticked by the engine. Each state lives on its own scene object, and the machine shows
 * which state is current by switching that object on and the previous one off. Conditions are
 * plain flags that the tests set between ticks, so each tick has one predictable outcome.
 */
#include "ToolkitPhysicsSupport.h"
#include "game/toolkit/states/StateMachine.h"

using namespace engine;
using namespace game;

namespace {

class FlagCondition : public StateTransitionCondition {
    SS_CLASS(FlagCondition, StateTransitionCondition)
    SS_FIELDS()
  public:
    bool met = false;
    // Counts the calls to IsMet, which shows whether the machine evaluated this condition at all
    // and not just what the outcome was.
    int asked = 0;
    bool IsMet() override {
        ++asked;
        return met;
    }
};

struct Reactions {
    // Both states write to one log, so the order of exit and enter across states can be compared.
    std::vector<std::string> log;
    void EnterA() { log.push_back("enter A"); }
    void ExitA() { log.push_back("exit A"); }
    void EnterB() { log.push_back("enter B"); }
};

class StateMachineTest : public toolkittest::Fixture {
  protected:
    State* MakeState(const char* name) {
        auto* go = SceneObject::Create(name);
        // Starts switched off, so an active object later proves that the machine entered the
        // state.
        go->SetActive(false);
        return go->AddComponent<State>();
    }
};

TEST_F(StateMachineTest, AStateWhoseFirstTransitionHasNoConditionsIsLeftAtTheFirstTick) {
    State* a = MakeState("A");
    State* b = MakeState("B");
    Reactions r;
    a->OnEnterReactions().AddListener(Delegate<void()>(&r, &Reactions::EnterA));
    a->OnExitReactions().AddListener(Delegate<void()>(&r, &Reactions::ExitA));
    b->OnEnterReactions().AddListener(Delegate<void()>(&r, &Reactions::EnterB));
    StateTransition t;
    // No conditions are added, and an empty list counts as met: the first tick moves on.
    t.nextState = b;
    a->transitions.push_back(t);
    StateMachine m(a);
    EXPECT_EQ(m.CurrentState(), a);
    EXPECT_TRUE(a->GetSceneObject()->ActiveSelf());
    m.Tick();
    EXPECT_EQ(m.CurrentState(), b);
    EXPECT_FALSE(a->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(b->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(r.log, (std::vector<std::string>{"enter A", "exit A", "enter B"}));
    m.Tick();  // B has no transitions
    EXPECT_EQ(m.CurrentState(), b);
}

TEST_F(StateMachineTest, TransitionsAreTriedInOrderAndConditionsStopAtTheFirstUnmet) {
    State* a = MakeState("A");
    State* b = MakeState("B");
    State* c = MakeState("C");
    auto* condGo = SceneObject::Create("Conditions");
    auto* first = condGo->AddComponent<FlagCondition>();
    auto* second = condGo->AddComponent<FlagCondition>();
    StateTransition toB;
    toB.nextState = b;
    toB.conditions = {first, second};
    StateTransition toC;
    toC.nextState = c;
    toC.conditions = {second};
    a->transitions = {toB, toC};
    StateMachine m(a);
    // The first flag is unmet, so toB is dropped without asking the second. Then toC asks the
    // second, also unmet, and the machine stays in A with one call on each flag.
    m.Tick();
    EXPECT_EQ(m.CurrentState(), a);
    EXPECT_EQ(first->asked, 1);
    EXPECT_EQ(second->asked, 1);  // only by the second transition
    second->met = true;
    m.Tick();
    EXPECT_EQ(m.CurrentState(), c);  // the first transition still fails on its first condition
    // ChangeState goes back to A without consulting any condition. With both flags now met, toB
    // and toC would both pass, and toB wins because it is earlier in the list.
    m.ChangeState(a);
    first->met = true;
    m.Tick();
    EXPECT_EQ(m.CurrentState(), b);
}

TEST_F(StateMachineTest, TheBehaviourEntersItsStartingStateOnFirstUseAndTicksEachFrame) {
    State* a = MakeState("A");
    State* b = MakeState("B");
    auto* condGo = SceneObject::Create("Cond");
    auto* cond = condGo->AddComponent<FlagCondition>();
    StateTransition t;
    t.nextState = b;
    t.conditions = {cond};
    a->transitions = {t};
    auto* driverGo = SceneObject::Create("Driver");
    auto* driver = driverGo->AddComponent<StateMachineBehaviour>();
    // Assigned after AddComponent, which works because the machine is entered on first use and not
    // when the component is added.
    driver->startingState = a;
    Engine::Instance().Tick(0.02);
    EXPECT_EQ(driver->GetStateMachine().CurrentState(), a);
    EXPECT_TRUE(a->GetSceneObject()->ActiveSelf());
    cond->met = true;
    Engine::Instance().Tick(0.02);
    EXPECT_EQ(driver->GetStateMachine().CurrentState(), b);
    driver->ChangeState(a);
    EXPECT_TRUE(a->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
    // A destroyed current state reads as none; ticking then does nothing.
    Object::DestroyImmediate(a->GetSceneObject());
    Engine::Instance().Tick(0.02);
    EXPECT_EQ(driver->GetStateMachine().CurrentState(), nullptr);
}

}  // namespace
