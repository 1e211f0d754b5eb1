// Physical triggers fired by real contacts: trigger volumes, solid collisions and the box query.
#include "ToolkitPhysicsSupport.h"
#include "game/toolkit/TriggerActionTypes.h"
#include "game/toolkit/actions/CallbackAction.h"
#include "game/toolkit/triggers/PhysicalTrigger.h"

using namespace engine;
using namespace game;

namespace {

// Supplies the parts that the trigger tests share: actions that count, balls that fly straight, a
// fixed number of steps and triggers wired to a counter.
class TriggersTest : public toolkittest::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        RegisterTriggerActionTypes();
    }
    // The action keeps a reference to count, so the variable has to live as long as the trigger
    // can still fire.
    CallbackAction* Counter(int& count) {
        auto* a = SceneObject::Create("Counter")->AddComponent<CallbackAction>();
        a->Init([&count] { ++count; });
        return a;
    }
    // A small ball flying without gravity.
    static Rigidbody* Ball(const char* name, Vector3 at, Vector3 velocity, const char* tag = nullptr) {
        auto* g = SceneObject::Create(name);
        if (tag) g->SetTag(tag);
        g->GetTransform()->SetPosition(at);
        g->AddComponent<SphereCollider>()->SetRadius(0.25f);
        auto* rb = g->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetVelocity(velocity);
        return rb;
    }
    // Each tick is 0.02 s, so a ball at 5 m/s moves 0.1 m per step.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) Engine::Instance().Tick(0.02);
    }
    // Adds the trigger to the object and gives it a counting action. With a tag, only colliders
    // carrying it are counted; a null tag adds no condition, so every collider passes.
    template <class T>
    T* Watch(SceneObject* go, int& count, const char* tag = "Player") {
        auto* t = go->AddComponent<T>();
        t->Action.Reset(Counter(count));
        if (tag) t->Conditions().emplace_back(std::make_unique<ColliderTagCondition>(tag));
        return t;
    }
};

TEST_F(TriggersTest, VolumeTriggersFireOnEnterStayAndLeaveOfTheCollidersThatMeetTheirConditions) {
    enum class Kind { Enter, Stay, Exit };
    struct Case {
        Kind kind;
        int minFires, maxFires;  // one crossing: 2 m of volume and 0.5 m of ball at 5 m/s, 25 steps
    };
    // The ball touches the volume from x = -1.25 to 1.25, which is 2.5 m or 25 steps. The range 22
    // to 27 leaves room for a step or two at either edge.
    const Case cases[] = {{Kind::Enter, 1, 1}, {Kind::Stay, 22, 27}, {Kind::Exit, 1, 1}};
    for (const Case& c : cases) {
        SceneObject* zone = SceneObject::Create("Zone");
        auto* volume = zone->AddComponent<BoxCollider>();
        volume->SetSize({2, 4, 4});
        // The box starts out solid, so the check after the switch shows that adding the trigger is
        // what changed it.
        ASSERT_FALSE(volume->IsTrigger());
        int fired = 0;
        PhysicalTrigger* trigger = nullptr;
        switch (c.kind) {
            case Kind::Enter:
                trigger = Watch<ColliderTriggerEnterTrigger>(zone, fired);
                break;
            case Kind::Stay:
                trigger = Watch<ColliderTriggerStayTrigger>(zone, fired);
                break;
            case Kind::Exit:
                trigger = Watch<ColliderTriggerExitTrigger>(zone, fired);
                break;
        }
        EXPECT_TRUE(volume->IsTrigger()) << "made a trigger volume " << static_cast<int>(c.kind);
        Rigidbody* hero = Ball("Hero", {-3, 0, 0}, {5, 0, 0}, "Player");
        // Crosses the same volume without the tag. If it were counted, the enter and exit cases
        // would fire twice and break their limit of 1.
        Rigidbody* crate = Ball("Crate", {-3, 1, 0}, {5, 0, 0});
        // 60 steps at 0.1 m take both balls from x = -3 to 3, right through the volume.
        Steps(60);
        EXPECT_GE(fired, c.minFires) << static_cast<int>(c.kind);
        EXPECT_LE(fired, c.maxFires) << static_cast<int>(c.kind);
        EXPECT_GT(hero->Position().x, 2.0f) << "a volume does not stop what passes";
        // Switched off through the trigger, the volume lets everything pass unseen.
        trigger->Disable();
        EXPECT_FALSE(volume->Enabled());
        const int before = fired;
        // Sends both back along the same way, so they cross the volume a second time while it is
        // off.
        hero->SetVelocity({-5, 0, 0});
        crate->SetVelocity({-5, 0, 0});
        Steps(60);
        EXPECT_EQ(fired, before) << static_cast<int>(c.kind);
        trigger->Enable();
        EXPECT_TRUE(volume->Enabled());
        // The next kind starts at the same place and must not meet this round's zone or balls.
        Object::DestroyImmediate(zone);
        Object::DestroyImmediate(hero->GetSceneObject());
        Object::DestroyImmediate(crate->GetSceneObject());
    }
}

TEST_F(TriggersTest, ACollidersSwitchedOffOrDestroyedInsideHasNotLeft) {
    SceneObject* zone = SceneObject::Create("Zone");
    zone->AddComponent<BoxCollider>()->SetSize({4, 4, 4});
    int entered = 0, left = 0;
    Watch<ColliderTriggerEnterTrigger>(zone, entered);
    Watch<ColliderTriggerExitTrigger>(zone, left);
    // Both balls start inside the volume and at rest, and appearing there already counts as
    // entering.
    Rigidbody* a = Ball("A", {0, 0, 0}, Vector3(0), "Player");
    Rigidbody* b = Ball("B", {1, 0, 0}, Vector3(0), "Player");
    Steps(2);
    ASSERT_EQ(entered, 2);
    // Two ways of vanishing inside the volume, being switched off and being destroyed. Neither may
    // be taken for leaving.
    a->GetSceneObject()->SetActive(false);
    Object::DestroyImmediate(b->GetSceneObject());
    Steps(3);
    EXPECT_EQ(left, 0);
    // Switched back on inside, it enters again, and it leaves when it moves out.
    a->GetSceneObject()->SetActive(true);
    Steps(2);
    EXPECT_EQ(entered, 3);
    a->SetVelocity({10, 0, 0});
    // 30 steps at 10 m/s are 6 m, well past the edge, which the ball clears at x = 2.25.
    Steps(30);
    EXPECT_EQ(left, 1);
}

TEST_F(TriggersTest, CollisionTriggersFireOnRealContactsWhileEnabled) {
    SceneObject* floor = SceneObject::Create("Floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    int began = 0, stayed = 0, ended = 0, ignored = 0;
    // Four triggers listen on one floor with separate counters. Only this one is kept in a
    // variable, because it is switched off later.
    auto* enter = Watch<CollisionEnterTrigger>(floor, began);
    Watch<CollisionStayTrigger>(floor, stayed);
    Watch<CollisionExitTrigger>(floor, ended);
    Watch<CollisionEnterTrigger>(floor, ignored, "Enemy");
    Rigidbody* hero = Ball("Hero", {0, 1, 0}, Vector3(0), "Player");
    // Ball turns gravity off, and this one has to fall.
    hero->SetUseGravity(true);
    Steps(60);
    EXPECT_EQ(began, 1);
    EXPECT_GT(stayed, 10);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(ignored, 0) << "the tag condition holds the other trigger back";
    // Lifting the ball off by its transform ends the contact just as bouncing away would, and the
    // exit trigger sees it within two steps.
    hero->GetTransform()->SetPosition({0, 5, 0});
    Steps(2);
    EXPECT_EQ(ended, 1);
    // Switched off, the enter trigger misses the next landing; the others still see it.
    enter->Disable();
    EXPECT_FALSE(enter->Enabled());
    // 60 steps are 1.2 s, enough to fall the 5 m and land again.
    Steps(60);
    EXPECT_EQ(began, 1);
    EXPECT_GT(stayed, 20);
    // Destroyed while lying on the floor, the ball never left it.
    Object::DestroyImmediate(hero->GetSceneObject());
    Steps(2);
    EXPECT_EQ(ended, 1);
}

TEST_F(TriggersTest, ABoxTriggerFiresOnceForEachColliderComingIntoIt) {
    SceneObject* box = SceneObject::Create("Box");
    box->AddComponent<SphereCollider>()->SetRadius(0.5f);  // its own collider is not a visitor
    int fired = 0;
    auto* trigger = Watch<BoxTrigger>(box, fired, nullptr);
    // The box reaches 1 to each side of its centre. It queries for colliders itself and needs no
    // trigger volume.
    trigger->SetSize({2, 2, 2});
    Steps(3);
    EXPECT_EQ(fired, 0);
    // Two come in together and one stays out of reach on the side: two firings.
    Rigidbody* a = Ball("A", {-3, 0, 0}, {5, 0, 0});
    Rigidbody* b = Ball("B", {3, 0.5f, 0}, {-5, 0, 0});
    Ball("Far", {0, 3, 0}, Vector3(0));
    // In 20 steps each ball covers 2 m and gets to x = -1 or 1, so with a radius of 0.25 it
    // overlaps the box edge. Far hangs at y = 3, with its lowest point at 2.75, above the box top
    // at 1.
    Steps(20);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(trigger->Inside().size(), 2u);
    a->SetVelocity(Vector3(0));
    b->SetVelocity(Vector3(0));
    Steps(20);
    EXPECT_EQ(fired, 2) << "staying inside fires no more";
    // Out and back in again: once more.
    a->GetTransform()->SetPosition({-5, 0, 0});
    Steps(2);
    // Leaving has to drop the collider from Inside, or its return would not count as new.
    EXPECT_EQ(trigger->Inside().size(), 1u);
    a->GetTransform()->SetPosition({0, 0, 0});
    Steps(2);
    EXPECT_EQ(fired, 3);
    // Conditions hold for the box too; its Enable and Disable change nothing.
    trigger->Conditions().emplace_back(std::make_unique<ColliderTagCondition>("Player"));
    trigger->Disable();
    Ball("Stranger", {0, -0.5f, 0}, Vector3(0));
    Ball("Hero", {0.5f, 0, 0}, Vector3(0), "Player");
    Steps(2);
    // The untagged Stranger is held back by the condition and Hero passes it, so three firings
    // become four. Hero is counted although Disable was called.
    EXPECT_EQ(fired, 4);
}

}  // namespace
