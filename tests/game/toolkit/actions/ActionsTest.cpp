// The actions and triggers of the gameplay toolkit.
#include "ToolkitTestSupport.h"
#include "game/toolkit/actions/CallbackAction.h"
#include "game/toolkit/actions/CooldownAction.h"
#include "game/toolkit/actions/DelayedAction.h"
#include "game/toolkit/actions/HitPauseAction.h"
#include "game/toolkit/actions/OnceAction.h"
#include "game/toolkit/actions/RandomChanceAction.h"
#include "game/toolkit/actions/RandomPositionAction.h"
#include "game/toolkit/actions/RandomSampleAction.h"
#include "game/toolkit/actions/SeriesAction.h"
#include "game/toolkit/actions/SetActiveAction.h"
#include "game/toolkit/actions/SpawnTemplateAction.h"
#include "game/toolkit/actions/ToggleAction.h"
#include "game/toolkit/triggers/MonoTrigger.h"
#include "game/toolkit/triggers/PhysicalTrigger.h"
#include "game/toolkit/triggers/TriggerGroup.h"

using namespace engine;
using namespace game;

namespace {

class ActionsTest : public toolkittest::GameUiFixture {
  protected:
    // A callback action that counts its firings.
    CallbackAction* Counter(int& count, const char* name = "Counter") {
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
    Frames(1);
    o->Fire();
    EXPECT_EQ(once, 1);
    EXPECT_TRUE(o->IsUsed);

    auto* t = Make<ToggleAction>();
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
    Object::DestroyImmediate(s->Actions()[1]->GetSceneObject());
    s->Fire();
    EXPECT_EQ(order, (std::vector<int>{0, 2}));
    // A random sample fires exactly one.
    int sampled = 0;
    auto* r = Make<RandomSampleAction>();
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
    auto* every = c->GetSceneObject()->AddComponent<UpdateMonoTrigger>();
    every->Action.Reset(c);
    Frames(60 * 3 + 30);  // 3.5 seconds
    EXPECT_EQ(fired, 4);  // at 0, 1, 2 and 3 seconds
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
        c->Fire();
        c->Fire();
        EXPECT_EQ(fired, 1) << inactiveObject;
        EXPECT_TRUE(c->IsInCooldown) << inactiveObject;
        Frames(45);  // 0.75 s
        c->Fire();
        EXPECT_EQ(fired, 2) << "the cooldown lapsed " << inactiveObject;
        // Switched back on mid-cooldown, it clears itself when the time is up.
        if (inactiveObject)
            c->GetSceneObject()->SetActive(true);
        else
            c->SetEnabled(true);
        EXPECT_TRUE(c->IsInCooldown) << inactiveObject;
        Frames(15);
        EXPECT_TRUE(c->IsInCooldown) << inactiveObject;
        Frames(20);
        EXPECT_FALSE(c->IsInCooldown) << inactiveObject;
        c->Fire();
        EXPECT_EQ(fired, 3) << inactiveObject;
        // Switched off mid-cooldown, it is ready again.
        c->SetEnabled(false);
        EXPECT_FALSE(c->IsInCooldown) << inactiveObject;
    }
}

TEST_F(ActionsTest, HitPauseGivesTimeBackWhenItGoesMidPause) {
    enum class Ends { Destroyed, Disabled, ObjectDeactivated };
    for (Ends how : {Ends::Destroyed, Ends::Disabled, Ends::ObjectDeactivated}) {
        auto* h = Make<HitPauseAction>();
        Frames(1);
        h->Fire();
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
        Frames(1);
        EXPECT_EQ(Time::TimeScale(), 1.0f) << static_cast<int>(how);
    }
    // A pause that could never be counted down is not started.
    auto* idle = Make<HitPauseAction>();
    idle->SetEnabled(false);
    idle->Fire();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(ActionsTest, DelayedFiringsWaitAndDieWithTheComponent) {
    int fired = 0;
    auto* d = Make<DelayedAction>();
    d->SetDelay(0.5f);
    d->SetAction(Counter(fired));
    d->Fire();
    d->Fire();
    Frames(20);
    EXPECT_EQ(fired, 0);
    Frames(20);
    EXPECT_EQ(fired, 2);
    d->Fire();
    Object::Destroy(d);
    Frames(60);
    EXPECT_EQ(fired, 2) << "destroying the action cancels what was waiting";
}

TEST_F(ActionsTest, HitPauseRestoresTimeInItsFifthFrame) {
    auto* h = Make<HitPauseAction>();
    Frames(1);
    h->Fire();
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
    Ref<SceneObject> copy(spawn->LastSpawned());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTransform()->Parent(), spawn->GetTransform());
    EXPECT_EQ(copy->GetTransform()->Position(), Vector3(1, 2, 3));
    activate->Setup(copy.Get(), true);
    activate->Fire();
    EXPECT_TRUE(copy->ActiveSelf());
    Frames(20);
    EXPECT_FALSE(copy) << "a temporary copy goes after its lifespan";

    auto* rp = Make<RandomPositionAction>("Jumper");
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
    group->Reset();
    ASSERT_EQ(group->Triggers().size(), 2u);
    Frames(1);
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
    trig->Process(cc);
    EXPECT_EQ(fired, 1) << "no conditions: always";
    trig->Conditions().emplace_back(std::make_unique<ColliderTagCondition>("Player"));
    trig->Process(cc);
    trig->Process(pc);
    EXPECT_EQ(fired, 2);
    // The first success of a not-first-time condition is a rehearsal.
    auto nft = std::make_unique<NotFirstTimeCondition>();
    nft->Inner().Emplace<ColliderTagCondition>("Player");
    trig->Conditions().push_back(engine::Poly<PhysicalCondition>(std::move(nft)));
    trig->Process(cc);
    trig->Process(pc);
    EXPECT_EQ(fired, 2);
    trig->Process(pc);
    EXPECT_EQ(fired, 3);
    trig->Disable();
    EXPECT_FALSE(trig->Enabled());
}
