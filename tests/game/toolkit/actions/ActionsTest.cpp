// The actions and triggers of the gameplay toolkit.
#include <spdlog/sinks/ringbuffer_sink.h>

#include "ToolkitTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/input/InputInjector.h"
#include "game/toolkit/actions/CallbackAction.h"
#include "game/toolkit/actions/CooldownAction.h"
#include "game/toolkit/actions/DebugAction.h"
#include "game/toolkit/actions/DelayedAction.h"
#include "game/toolkit/actions/DestroySceneObjectAction.h"
#include "game/toolkit/actions/DestroySceneObjectsAction.h"
#include "game/toolkit/actions/HitPauseAction.h"
#include "game/toolkit/actions/OnceAction.h"
#include "game/toolkit/actions/QueueAnimationAction.h"
#include "game/toolkit/actions/RandomChanceAction.h"
#include "game/toolkit/actions/RandomPositionAction.h"
#include "game/toolkit/actions/RandomSampleAction.h"
#include "game/toolkit/actions/SendEditorEventAction.h"
#include "game/toolkit/actions/SeriesAction.h"
#include "game/toolkit/actions/SetActiveAction.h"
#include "game/toolkit/actions/ShiftSplitterAction.h"
#include "game/toolkit/actions/SpawnTemplateAction.h"
#include "game/toolkit/actions/ToggleAction.h"
#include "game/toolkit/triggers/ButtonMonoTrigger.h"
#include "game/toolkit/triggers/MonoTrigger.h"
#include "game/toolkit/triggers/PhysicalTrigger.h"
#include "game/toolkit/triggers/TriggerGroup.h"

using namespace engine;
using namespace game;

namespace {

// Shares the counting action that the tests hang behind the action or trigger under test, so an
// expectation can be a plain number of firings.
class ActionsTest : public toolkittest::GameUiFixture {
  protected:
    // A callback action that counts its firings.
    CallbackAction* Counter(int& count, const char* name = "Counter") {
        // The callback keeps a reference to the caller's count, so the count must outlive the last
        // firing of this action.
        auto* a = Make<CallbackAction>(name);
        a->Init([&count] { ++count; });
        return a;
    }
};

}  // namespace

TEST_F(ActionsTest, RandomChanceAtTheEdgesAndInTheMiddle) {
    struct Case {
        int percent, minFires, maxFires;
    };
    // At 100 and 0 percent the result must be exact. At 50 percent, 1000 tries average 500 with a
    // standard deviation of about 16, so the band of 70 either way is more than four deviations
    // wide and a chance failure is very rare.
    const Case cases[] = {{100, 1000, 1000}, {0, 0, 0}, {50, 430, 570}};
    for (const Case& c : cases) {
        int fired = 0;
        auto* chance = Make<RandomChanceAction>();
        chance->PercentageChance = c.percent;
        chance->SetAction(Counter(fired));
        for (int i = 0; i < 1000; ++i) chance->Fire();
        EXPECT_GE(fired, c.minFires) << c.percent;
        EXPECT_LE(fired, c.maxFires) << c.percent;
    }
}

TEST_F(ActionsTest, OnceToggleAndSeries) {
    int once = 0, enabled = 0, disabled = 0;
    auto* o = Make<OnceAction>();
    o->SetAction(Counter(once));
    o->Fire();
    o->Fire();
    // The frame in between shows that the action stays used up over time, not just within the
    // frame of its first firing.
    Frames(1);
    o->Fire();
    EXPECT_EQ(once, 1);
    EXPECT_TRUE(o->IsUsed);

    auto* t = Make<ToggleAction>();
    // The first firing runs the first action and each later one switches sides. After three
    // firings the toggle is on again, which is what IsToggled reports.
    t->Setup(Counter(enabled), Counter(disabled));
    t->Fire();
    EXPECT_EQ(enabled, 1);
    t->Fire();
    EXPECT_EQ(disabled, 1);
    t->Fire();
    EXPECT_EQ(enabled, 2);
    EXPECT_TRUE(t->IsToggled);

    // A series fires in order and skips entries that are gone.
    std::vector<int> order;
    auto* s = Make<SeriesAction>();
    for (int i = 0; i < 3; ++i) {
        auto* a = Make<CallbackAction>();
        a->Init([&order, i] { order.push_back(i); });
        s->Actions().emplace_back(a);
    }
    // DestroyImmediate removes the object before Fire runs, while its entry stays in the list. The
    // series has to test each entry as it reaches it and go on to the next, giving 0 and then 2.
    Object::DestroyImmediate(s->Actions()[1]->GetSceneObject());
    s->Fire();
    EXPECT_EQ(order, (std::vector<int>{0, 2}));
    // A random sample fires exactly one.
    int sampled = 0;
    auto* r = Make<RandomSampleAction>();
    // Both entries add to the same count, so whichever one is picked, ten firings must give
    // exactly ten. Firing both or none would show at once.
    r->Actions().emplace_back(Counter(sampled));
    r->Actions().emplace_back(Counter(sampled));
    for (int i = 0; i < 10; ++i) r->Fire();
    EXPECT_EQ(sampled, 10);
}

TEST_F(ActionsTest, CooldownFiredEveryFrameFiresOncePerSecond) {
    int fired = 0;
    auto* c = Make<CooldownAction>();
    c->Delay = 1.0f;
    c->SetAction(Counter(fired));
    // An update trigger on the same object fires the action in every frame, so the cooldown alone
    // decides how many firings get through.
    auto* every = c->GetSceneObject()->AddComponent<UpdateMonoTrigger>();
    every->Action.Reset(c);
    Frames(60 * 3 + 30);  // 3.5 seconds
    EXPECT_EQ(fired, 4);  // at 0, 1, 2 and 3 seconds
    // At 3.5 seconds the cooldown begun at 3 still has half a second to run. Clearing it makes the
    // next Fire count at once, and no frame passes in between in which the update trigger could
    // fire first.
    c->ClearCooldown();
    EXPECT_FALSE(c->IsInCooldown);
    c->Fire();
    EXPECT_EQ(fired, 5);
}

TEST_F(ActionsTest, CooldownFiredWhileDisabledStillEnds) {
    // Disabled, or on an inactive object: no routine can clear the cooldown, yet it must end.
    for (bool inactiveObject : {false, true}) {
        int fired = 0;
        auto* c = Make<CooldownAction>();
        c->Delay = 0.5f;
        c->SetAction(Counter(fired));
        if (inactiveObject)
            c->GetSceneObject()->SetActive(false);
        else
            c->SetEnabled(false);
        // The action still fires while switched off, and the first firing starts the cooldown that
        // swallows the second.
        c->Fire();
        c->Fire();
        EXPECT_EQ(fired, 1) << inactiveObject;
        EXPECT_TRUE(c->IsInCooldown) << inactiveObject;
        // 45 frames are 0.75 s, longer than the delay of 0.5 s, so the next Fire must get through
        // although the action is still off. That firing starts a new cooldown.
        Frames(45);  // 0.75 s
        c->Fire();
        EXPECT_EQ(fired, 2) << "the cooldown lapsed " << inactiveObject;
        // Switched back on mid-cooldown, it clears itself when the time is up.
        if (inactiveObject)
            c->GetSceneObject()->SetActive(true);
        else
            c->SetEnabled(true);
        EXPECT_TRUE(c->IsInCooldown) << inactiveObject;
        // Counted from the second firing, 15 frames are 0.25 s, still inside the delay. The 20
        // after them bring it to about 0.58 s, so the flag must have cleared without another Fire.
        Frames(15);
        EXPECT_TRUE(c->IsInCooldown) << inactiveObject;
        Frames(20);
        EXPECT_FALSE(c->IsInCooldown) << inactiveObject;
        // The third firing starts one more cooldown, so that the switch-off below happens in the
        // middle of one.
        c->Fire();
        EXPECT_EQ(fired, 3) << inactiveObject;
        // Switched off mid-cooldown, it is ready again.
        c->SetEnabled(false);
        EXPECT_FALSE(c->IsInCooldown) << inactiveObject;
    }
}

// The time scale is global: if the pausing component vanished without restoring it, the whole game
// would stay frozen. Each way of losing the component is tried in the middle of a pause.
TEST_F(ActionsTest, HitPauseGivesTimeBackWhenItGoesMidPause) {
    enum class Ends { Destroyed, Disabled, ObjectDeactivated };
    for (Ends how : {Ends::Destroyed, Ends::Disabled, Ends::ObjectDeactivated}) {
        auto* h = Make<HitPauseAction>();
        Frames(1);
        h->Fire();
        // Two frames into a pause of five, so the count is still running when the component is
        // taken away.
        Frames(2);
        ASSERT_EQ(Time::TimeScale(), 0.0f);
        switch (how) {
            case Ends::Destroyed:
                Object::Destroy(h->GetSceneObject());
                break;
            case Ends::Disabled:
                h->SetEnabled(false);
                break;
            case Ends::ObjectDeactivated:
                h->GetSceneObject()->SetActive(false);
                break;
        }
        // Destroy may take effect only as the frame is processed, so the scale is checked one
        // frame later for all three cases.
        Frames(1);
        EXPECT_EQ(Time::TimeScale(), 1.0f) << static_cast<int>(how);
    }
    // A pause that could never be counted down is not started.
    auto* idle = Make<HitPauseAction>();
    // A disabled component gets no updates to count frames with, so Fire must leave the time scale
    // alone.
    idle->SetEnabled(false);
    idle->Fire();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    // With zero or a negative number of frames there is nothing to wait for, and time must be
    // running after the next frame.
    for (int frames : {0, -3}) {
        auto* none = Make<HitPauseAction>();
        none->SetFramesToPause(frames);
        none->Fire();
        Frames(1);
        EXPECT_EQ(Time::TimeScale(), 1.0f) << frames;
    }
}

TEST_F(ActionsTest, DelayedFiringsWaitAndDieWithTheComponent) {
    int fired = 0;
    auto* d = Make<DelayedAction>();
    d->SetDelay(0.5f);
    d->SetAction(Counter(fired));
    // Two firings in the same frame are two separate waits, and the second does not replace the
    // first. The delay is 30 frames: nothing has fired after 20, and both have after 40.
    d->Fire();
    d->Fire();
    Frames(20);
    EXPECT_EQ(fired, 0);
    Frames(20);
    EXPECT_EQ(fired, 2);
    d->Fire();
    // Only the component is destroyed, not its object. The 60 frames that follow are twice the
    // delay, time enough for a firing that had survived to show itself.
    Object::Destroy(d);
    Frames(60);
    EXPECT_EQ(fired, 2) << "destroying the action cancels what was waiting";
}

TEST_F(ActionsTest, HitPauseRestoresTimeInItsFifthFrame) {
    auto* h = Make<HitPauseAction>();
    Frames(1);
    h->Fire();
    // Time stops inside Fire itself, before any frame has run. The default count then holds it
    // through four frames and releases it in the fifth, counting frames because scaled time stands
    // still.
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    for (int i = 1; i <= 4; ++i) {
        Frames(1);
        EXPECT_EQ(Time::TimeScale(), 0.0f) << "frame " << i;
    }
    Frames(1);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(h->Counter(), 0);
}

TEST_F(ActionsTest, SpawnSetActiveAndRandomPosition) {
    SceneObject* tmpl = SceneObject::Create("Spark");
    tmpl->SetActive(false);
    auto* spawn = Make<SpawnTemplateAction>("Spawner");
    spawn->GetTransform()->SetPosition({1, 2, 3});
    spawn->SetTemplate(tmpl);
    spawn->SetAttachToSelf(true);
    spawn->IsTemporary = true;
    spawn->TemporaryLifespan = 0.25f;
    auto* activate = Make<SetActiveAction>();
    spawn->Fire();
    // The reference turns empty when the object is destroyed, which is how the end of the copy's
    // life is seen below without touching a dead object.
    Ref<SceneObject> copy(spawn->LastSpawned());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTransform()->Parent(), spawn->GetTransform());
    EXPECT_EQ(copy->GetTransform()->Position(), Vector3(1, 2, 3));
    activate->Setup(copy.Get(), true);
    activate->Fire();
    EXPECT_TRUE(copy->ActiveSelf());
    // 20 frames are about 0.33 s, past the lifespan of 0.25 s.
    Frames(20);
    EXPECT_FALSE(copy) << "a temporary copy goes after its lifespan";

    auto* rp = Make<RandomPositionAction>("Jumper");
    // Equal bounds pin an axis: y has to be exactly 0, while x and z vary within their limits.
    rp->SetRange({-1, 0, 2}, {1, 0, 3});
    Frames(1);
    for (int i = 0; i < 50; ++i) {
        rp->Fire();
        Vector3 p = rp->GetTransform()->LocalPosition();
        EXPECT_TRUE(p.x >= -1 && p.x <= 1 && p.y == 0 && p.z >= 2 && p.z <= 3)
            << p.x << " " << p.y << " " << p.z;
    }
}

TEST_F(ActionsTest, TriggersFireTheirActions) {
    int started = 0, grouped = 0;
    auto* start = Make<StartMonoTrigger>("Starter");
    // The action is set before the first frame, because a start trigger fires once when its object
    // starts. The further frames show that it does not repeat.
    start->Action.Reset(Counter(started));
    Frames(3);
    EXPECT_EQ(started, 1);
    SceneObject* groupGo = SceneObject::Create("Group");
    for (int i = 0; i < 2; ++i) {
        SceneObject* child = SceneObject::Create("Child", groupGo->GetTransform());
        auto* t = child->AddComponent<StartMonoTrigger>();
        t->Action.Reset(Counter(grouped));
    }
    auto* group = groupGo->AddComponent<TriggerGroup>();
    // Reset gathers the triggers from the group's children, so the children have to exist before
    // it is called.
    group->Reset();
    ASSERT_EQ(group->Triggers().size(), 2u);
    Frames(1);
    // Both children have already fired by themselves on starting; the count is cleared so that
    // only FireAll is measured.
    grouped = 0;
    group->FireAll();
    EXPECT_EQ(grouped, 2);
}

TEST_F(ActionsTest, PhysicalTriggersCheckEveryCondition) {
    int fired = 0;
    auto* trig = Make<CollisionEnterTrigger>("Zone");
    trig->Action.Reset(Counter(fired));
    SceneObject* player = SceneObject::Create("Player");
    player->SetTag("Player");
    SceneObject* crate = SceneObject::Create("Crate");
    auto* pc = player->AddComponent<BoxCollider>();
    auto* cc = crate->AddComponent<BoxCollider>();
    // Process is called directly with a collider, so the conditions are tested without any physics
    // contact.
    trig->Process(cc);
    EXPECT_EQ(fired, 1) << "no conditions: always";
    // With the tag condition in place the crate is turned away and the player passes, which takes
    // the count from 1 to 2.
    trig->Conditions().emplace_back(std::make_unique<ColliderTagCondition>("Player"));
    trig->Process(cc);
    trig->Process(pc);
    EXPECT_EQ(fired, 2);
    // The first success of a not-first-time condition is a rehearsal.
    auto nft = std::make_unique<NotFirstTimeCondition>();
    nft->Inner().Emplace<ColliderTagCondition>("Player");
    trig->Conditions().push_back(engine::Poly<PhysicalCondition>(std::move(nft)));
    // The crate matches no tag and so does not use up the rehearsal. The player's first pass does,
    // and the count stays at 2; only the second pass fires.
    trig->Process(cc);
    trig->Process(pc);
    EXPECT_EQ(fired, 2);
    trig->Process(pc);
    EXPECT_EQ(fired, 3);
    trig->Disable();
    EXPECT_FALSE(trig->Enabled());
}

namespace {

// Frames in which each mode fires when the button goes down, is held for a frame and goes up.
TEST_F(ActionsTest, ButtonTriggersFireOnTheirOwnEdgeOfTheNamedButton) {
    // Jump is mapped here to Space alone, so the last case, which presses the mouse button, must
    // stay silent.
    Input::SetButton("Jump", {KeyCode::Space});
    struct Case {
        const char* button;
        KeyCode key;
        ButtonMonoTrigger::Mode mode;
        std::vector<int> fires;  // per frame: pressed, held, released, idle
    };
    using M = ButtonMonoTrigger::Mode;
    // The key goes down before frame 0 and up before frame 2. Up therefore fires in frame 2 and
    // Down in frame 0, while Hold fires in frames 0 and 1: the frame of the press counts as held,
    // the frame of the release does not.
    const Case cases[] = {{"Fire 1", KeyCode::Mouse0, M::Up, {0, 0, 1, 0}},
                          {"Fire 1", KeyCode::Mouse0, M::Down, {1, 0, 0, 0}},
                          {"Fire 1", KeyCode::Mouse0, M::Hold, {1, 1, 0, 0}},
                          {"Jump", KeyCode::Space, M::Down, {1, 0, 0, 0}},
                          {"Jump", KeyCode::Mouse0, M::Hold, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        int fired = 0;
        auto* t = Make<ButtonMonoTrigger>("Button");
        t->Setup(c.button, c.mode);
        t->Action.Reset(Counter(fired));
        Frames(1);
        std::vector<int> perFrame;
        for (int frame = 0; frame < 4; ++frame) {
            if (frame == 0) InputInjector::KeyDown(c.key);
            if (frame == 2) InputInjector::KeyUp(c.key);
            const int before = fired;
            Frames(1);
            perFrame.push_back(fired - before);
            // Each query answers for its own mode only, in the frame the trigger saw.
            const bool firing = fired > before;
            EXPECT_EQ(t->IsButtonUp(), firing && c.mode == M::Up) << c.button << frame;
            EXPECT_EQ(t->IsButtonDown(), firing && c.mode == M::Down) << c.button << frame;
            EXPECT_EQ(t->IsButtonHeld(), firing && c.mode == M::Hold) << c.button << frame;
        }
        EXPECT_EQ(perFrame, c.fires) << c.button << " mode " << static_cast<int>(c.mode);
        // The trigger listens in every frame and its callback refers to the count of this pass
        // through the loop, so it must be gone before that count goes out of scope and the next
        // case presses a key.
        Object::DestroyImmediate(t->GetSceneObject());
    }
    // A trigger that was never set up and has seen no frame answers no.
    EXPECT_EQ(Make<ButtonMonoTrigger>()->IsButtonDown(), false);
}

TEST_F(ActionsTest, ShiftSplitterPicksTheShiftActionOnlyWhileAShiftKeyIsDown) {
    struct Case {
        std::vector<KeyCode> held;
        int shift, standard;
    };
    // No key, or a modifier other than shift, gives the standard action. Both shift keys together
    // still count as one shift: the action fires once, not twice.
    const Case cases[] = {{{}, 0, 1},
                          {{KeyCode::LeftShift}, 1, 0},
                          {{KeyCode::RightShift}, 1, 0},
                          {{KeyCode::LeftControl}, 0, 1},
                          {{KeyCode::LeftShift, KeyCode::RightShift}, 1, 0}};
    for (const Case& c : cases) {
        int shift = 0, standard = 0;
        auto* s = Make<ShiftSplitterAction>();
        s->Setup(Counter(shift), Counter(standard));
        for (KeyCode k : c.held) InputInjector::KeyDown(k);
        // The frame lets the injected keys reach the input state that Fire reads. The one after
        // the release clears them again for the next case.
        Frames(1);
        s->Fire();
        EXPECT_EQ(shift, c.shift) << c.held.size();
        EXPECT_EQ(standard, c.standard) << c.held.size();
        for (KeyCode k : c.held) InputInjector::KeyUp(k);
        Frames(1);
    }
}

TEST_F(ActionsTest, QueueAnimationFadesToItsClipWhenTheCurrentOneEnds) {
    auto clip = [](const char* name, float length) {
        auto* c = new AnimationClip();
        c->SetName(name);
        c->SetLength(length);
        // Without looping the clip has an end, which is what the queued animation waits for.
        c->SetLooping(false);
        Resources::Add(std::string("Animations/") + name, c);
        return c;
    };
    SceneObject* go = SceneObject::Create("Door");
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(clip("Swing", 0.6f));  // the queued clip fades in over its last 0.3 s
    anim->AddClip(clip("Rest", 1.0f));
    ASSERT_TRUE(anim->Play("Swing"));
    auto* queue = Make<QueueAnimationAction>();
    queue->Setup(anim, "Rest");
    queue->Fire();
    // 6 frames are 0.1 s, well before the fade can begin at 0.3 s. The 36 after them bring it to
    // 0.7 s, past the end of Swing, so Rest must be the current clip.
    Frames(6);
    EXPECT_TRUE(anim->IsPlaying("Swing"));
    EXPECT_FALSE(anim->IsPlaying("Rest")) << "waits for the current clip";
    Frames(36);
    EXPECT_TRUE(anim->IsPlaying("Rest"));
    EXPECT_EQ(anim->CurrentClip()->Name(), "Rest");
    // Without an animation it does nothing.
    Make<QueueAnimationAction>()->Fire();
}

TEST_F(ActionsTest, DestroyActionsRemoveTheirObjectsAndSkipThoseAlreadyGone) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    SceneObject* c = SceneObject::Create("C");
    SceneObject* keep = SceneObject::Create("Keep");
    Ref<SceneObject> ra(a), rb(b), rc(c);
    auto* one = Make<DestroySceneObjectAction>();
    one->SetTarget(a);
    one->Fire();
    Frames(1);
    EXPECT_FALSE(ra);
    one->Fire();  // already gone
    auto* many = Make<DestroySceneObjectsAction>();
    // One target is destroyed before the firing and one slot is empty, both ahead of the last
    // target. That one must still be removed, so a dead entry may not end the loop.
    many->Targets().emplace_back(b);
    many->Targets().emplace_back();  // an empty slot
    many->Targets().emplace_back(c);
    Object::DestroyImmediate(b);
    many->Fire();
    Frames(1);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
    EXPECT_TRUE(keep->ActiveSelf());
    // Now no target is left at all, and firing again must simply do nothing.
    many->Fire();
    Make<DestroySceneObjectAction>()->Fire();  // nothing set
}

TEST_F(ActionsTest, EditorEventActionRunsItsBoundCallsThenItsListeners) {
    std::vector<std::string> order;
    auto* bound = Make<CallbackAction>("Bound");
    bound->Init([&order] { order.push_back("bound"); });
    SceneObject* lamp = SceneObject::Create("Lamp");
    auto* send = Make<SendEditorEventAction>();
    // A bound call names its method as text and carries its own argument, as a call set up in an
    // editor would. This one passes no argument, the next passes false.
    PersistentCall fire;
    fire.target.Reset(bound);
    fire.method = "Fire";
    fire.mode = CallArgMode::Void;
    send->OnFire().Calls().push_back(fire);
    PersistentCall off;
    off.target.Reset(lamp);
    off.method = "SetActive";
    off.mode = CallArgMode::Bool;
    off.boolArgument = false;
    send->OnFire().Calls().push_back(off);
    // The listener notes the state of the lamp as it runs: "lamp off" proves that both bound calls
    // had finished before it.
    send->OnFire().AddListener(Delegate<void()>::FromCallable(
        [&] { order.push_back(lamp->ActiveSelf() ? "listener, lamp on" : "listener, lamp off"); }));
    send->Fire();
    EXPECT_EQ(order, (std::vector<std::string>{"bound", "listener, lamp off"}));
    // Firing uses nothing up: the same calls and the listener run again and add two more entries.
    send->Fire();
    EXPECT_EQ(order.size(), 4u);
}

TEST_F(ActionsTest, DebugActionNamesItsObjectInTheLog) {
    // The ring buffer keeps the last 16 messages in memory, where the test can search them.
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    Log::Get().sinks().push_back(sink);
    Make<DebugAction>("Lever 3")->Fire();
    Make<ActionBase>("Plain")->Fire();
    // The logger is shared, so the sink is taken out again before the checks and does not stay
    // attached for later tests.
    auto& sinks = Log::Get().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    const std::vector<std::string> lines = sink->last_formatted();
    // Counts the lines that contain the text, so a message logged twice fails as well as one that
    // is absent.
    auto has = [&lines](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&text](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(has("Action is firing on Lever 3"), 1);
    EXPECT_EQ(has("Override ActionBase!"), 1);
}

}  // namespace
