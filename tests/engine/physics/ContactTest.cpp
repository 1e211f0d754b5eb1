/*
 * Steps small physics scenes and checks which contact and trigger calls reach each object, how
 * often and with what data. A probe behaviour turns begin and end calls into text lines in one
 * shared log, and the tests count exact lines or read the values the probe kept from its latest
 * collision. The fixture registers the probe type and empties the log before each test. Most calls
 * arrive while stepping, but switching off or destroying an object reports the end at once, inside
 * that call.
 */
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

using namespace engine;
using phystest::PhysicsFixture;

namespace {

// One log for the whole run, created on first use. Lines from all probes mix in the order they
// were delivered, so a test can check order as well as number.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Records every contact call it receives as "<object>:<call>:<other object>".
class ContactProbe : public Behaviour {
    SS_CLASS(ContactProbe, Behaviour)
    SS_FIELDS()
  public:
    // Counted rather than logged, so the log holds only begins and ends.
    int stays = 0;
    Vector3 lastNormal{0};
    Vector3 lastRelative{0};
    bool disableSelfOnEnter = false;
    // Plain pointers to the other side, not owned; read them only while that object exists.
    SceneObject* hitObject = nullptr;
    Transform* hitTransform = nullptr;
    // Switching itself off comes last, so the log line and the fields are already recorded when
    // the object goes inactive.
    void ContactBegins(const Collision& c) override {
        Note("CollisionEnter", c.collider);
        hitObject = c.GetSceneObject();
        hitTransform = c.GetTransform();
        // Without contact points the previous normal stays in place.
        if (!c.contacts.empty()) lastNormal = c.contacts[0].normal;
        lastRelative = c.relativeVelocity;
        if (disableSelfOnEnter) GetSceneObject()->SetActive(false);
    }
    void ContactStays(const Collision&) override { ++stays; }
    void ContactEnds(const Collision& c) override { Note("CollisionExit", c.collider); }
    void OverlapBegins(Collider* other) override { Note("TriggerEnter", other); }
    // An end caused by switching off or destroying the other side is marked, so it cannot be
    // taken for leaving.
    void OverlapEnds(Collider* other) override {
        // The cause has to be read inside the callback; once the call is over it reads Left again,
        // as a later test checks.
        const ContactEnd cause = Physics::EndCause();
        Note(cause == ContactEnd::Left       ? "TriggerExit"
             : cause == ContactEnd::Disabled ? "TriggerExit(disabled)"
                                             : "TriggerExit(destroyed)",
             other);
    }

  private:
    // Names are read at the moment of the call, so a test must rename its objects before stepping.
    // A null collider is logged as "?".
    void Note(const char* what, Collider* other) {
        Log().push_back(GetSceneObject()->Name() + ":" + what + ":" +
                        (other ? other->GetSceneObject()->Name() : "?"));
    }
};

class ContactTest : public PhysicsFixture {
  protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        RegisterType<ContactProbe>();
        Log().clear();
    }
    // Matches whole lines, so "TriggerExit" does not count "TriggerExit(disabled)".
    int Count(const std::string& entry) const {
        int n = 0;
        for (const std::string& e : Log()) n += e == entry;
        return n;
    }
};

TEST_F(ContactTest, TriggerReportsEnterAndExitOncePerCrossingToBothSides) {
    BoxCollider* gate = StaticBox("Gate", {0, 0, 0}, {1, 4, 4}, 0, true);
    gate->GetSceneObject()->AddComponent<ContactProbe>();
    Rigidbody* ball = Ball({-3, 0, 0}, 0.25f);
    // Without gravity the ball keeps its height and passes through the gate both ways.
    ball->SetUseGravity(false);
    ball->GetSceneObject()->AddComponent<ContactProbe>();
    ball->SetVelocity({5, 0, 0});
    Steps(60);  // crosses at 5 m/s: through the gate once
    ball->SetVelocity({-5, 0, 0});
    Steps(60);  // and back
    // One pass each way gives two enters and two exits, for the gate and for the ball alike.
    EXPECT_EQ(Count("Gate:TriggerEnter:Ball"), 2);
    EXPECT_EQ(Count("Gate:TriggerExit:Ball"), 2);
    EXPECT_EQ(Count("Ball:TriggerEnter:Gate"), 2);
    EXPECT_EQ(Count("Ball:TriggerExit:Gate"), 2);
    EXPECT_EQ(Count("Gate:CollisionEnter:Ball"), 0);  // triggers never collide
    // Enter always comes before its exit.
    std::vector<std::string> gateOnly;
    // Keeps the lines the gate itself received; "Ball:TriggerEnter:Gate" does not start with
    // "Gate:" and is left out.
    for (const auto& e : Log())
        if (e.rfind("Gate:", 0) == 0) gateOnly.push_back(e);
    // Stops the test before the indexing below if lines are missing.
    ASSERT_EQ(gateOnly.size(), 4u);
    EXPECT_EQ(gateOnly[0], "Gate:TriggerEnter:Ball");
    EXPECT_EQ(gateOnly[1], "Gate:TriggerExit:Ball");
}

TEST_F(ContactTest, StaticTriggerAndStaticColliderDoNotReport) {
    BoxCollider* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
    zone->GetSceneObject()->AddComponent<ContactProbe>();
    // Sits at the centre of the zone, so the two surely overlap, yet neither has a body that
    // moves.
    StaticBox("Wall", {0, 0, 0}, {1, 1, 1});
    Steps(5);
    EXPECT_TRUE(Log().empty());
}

TEST_F(ContactTest, CollisionsReachBothObjectsWithNormalsSeenFromEach) {
    Ground();
    Collider* ground = SceneObject::Find("Ground")->GetComponent<Collider>();
    ground->GetSceneObject()->AddComponent<ContactProbe>();
    Rigidbody* box = Box({0, 2, 0});
    auto* probe = box->GetSceneObject()->AddComponent<ContactProbe>();
    Steps(100);
    EXPECT_EQ(Count("Box:CollisionEnter:Ground"), 1);
    EXPECT_EQ(Count("Ground:CollisionEnter:Box"), 1);
    EXPECT_GT(probe->stays, 10);
    EXPECT_NEAR(probe->lastNormal.y, 1.0f, 1e-3f);  // from the ground towards the box
    // Negative on y because the box's probe sees its own fall; a value near zero would mean it was
    // read after the impact was resolved.
    EXPECT_LT(probe->lastRelative.y, -3.0f);        // impact speed before the solver stopped it
    auto* gp = ground->GetSceneObject()->GetComponent<ContactProbe>();
    // The same contact seen from the ground: the normal is turned round to point away from the
    // box.
    EXPECT_NEAR(gp->lastNormal.y, -1.0f, 1e-3f);
    // The object hit: the collider's own for a static one, the body's for a body.
    EXPECT_EQ(probe->hitObject, ground->GetSceneObject());
    EXPECT_EQ(probe->hitTransform, ground->GetTransform());
    EXPECT_EQ(gp->hitObject, box->GetSceneObject());
    EXPECT_EQ(gp->hitTransform, box->GetTransform());
    // Resting until it sleeps keeps the contact: no end while asleep.
    Steps(200);
    // The zero counts below say something about sleeping only if the box really sleeps by now.
    ASSERT_TRUE(box->IsSleeping());
    EXPECT_EQ(Count("Box:CollisionExit:Ground"), 0);
    EXPECT_EQ(Count("Ground:CollisionExit:Box"), 0);
    // Lifting it off ends the pair once, on both sides.
    box->GetTransform()->SetPosition({0, 5, 0});
    Steps(2);
    EXPECT_EQ(Count("Box:CollisionExit:Ground"), 1);
    EXPECT_EQ(Count("Ground:CollisionExit:Box"), 1);
}

TEST_F(ContactTest, PairsEndCleanlyWhenAnObjectIsDisabledOrDestroyed) {
    BoxCollider* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
    zone->GetSceneObject()->AddComponent<ContactProbe>();
    Rigidbody* a = Ball({0, 0, 0});
    a->SetUseGravity(false);
    // The helper names each ball "Ball", so without new names the two could not be told apart in
    // the log.
    a->GetSceneObject()->SetName("A");
    a->GetSceneObject()->AddComponent<ContactProbe>();
    Rigidbody* b = Ball({1, 0, 0}, 0.3f);
    b->SetUseGravity(false);
    b->GetSceneObject()->SetName("B");
    b->GetSceneObject()->AddComponent<ContactProbe>();
    Steps(2);
    EXPECT_EQ(Count("Zone:TriggerEnter:A"), 1);
    EXPECT_EQ(Count("Zone:TriggerEnter:B"), 1);

    // The zone hears the end with its cause; A itself hears nothing.
    a->GetSceneObject()->SetActive(false);
    // No step has run since the object was switched off, so the exit came from SetActive itself.
    EXPECT_EQ(Count("Zone:TriggerExit(disabled):A"), 1);
    EXPECT_EQ(Count("A:TriggerExit:Zone"), 0);
    // The body goes with its object, so b must not be used after this.
    Object::DestroyImmediate(b->GetSceneObject());
    EXPECT_EQ(Count("Zone:TriggerExit(destroyed):B"), 1);
    Steps(3);
    EXPECT_EQ(Count("Zone:TriggerExit(disabled):A"), 1);  // no second exit later
    EXPECT_EQ(Count("Zone:TriggerExit:A"), 0);
    EXPECT_EQ(Physics::EndCause(), ContactEnd::Left);
    a->GetSceneObject()->SetActive(true);
    Steps(1);
    // Coming back inside the zone counts as a new entry, which makes two in total.
    EXPECT_EQ(Count("Zone:TriggerEnter:A"), 2);
}

TEST_F(ContactTest, NothingIsDeliveredToADisabledBehaviour) {
    Ground();
    // Starts just above the ground so that it lands within the first steps, while the probe is
    // still disabled.
    Rigidbody* box = Box({0, 0.6f, 0});
    auto* probe = box->GetSceneObject()->AddComponent<ContactProbe>();
    probe->SetEnabled(false);
    Steps(20);
    EXPECT_TRUE(Log().empty());
    probe->SetEnabled(true);
    Steps(2);
    // The contact began while the probe was off, yet after enabling it gets one stay call for each
    // of the two steps.
    EXPECT_EQ(probe->stays, 2);
}

TEST_F(ContactTest, AHandlerThatDisablesItsObjectStopsFurtherCalls) {
    Ground();
    Rigidbody* box = Box({0, 0.6f, 0});
    auto* probe = box->GetSceneObject()->AddComponent<ContactProbe>();
    // The probe switches its object off inside its first enter call, so the rest of the delivery
    // has to cope with a receiver that has just gone inactive.
    probe->disableSelfOnEnter = true;
    Steps(20);
    EXPECT_EQ(Count("Box:CollisionEnter:Ground"), 1);
    EXPECT_EQ(probe->stays, 0);
    EXPECT_EQ(Count("Box:CollisionExit:Ground"), 0);
}

TEST_F(ContactTest, IgnoredLayersPassThroughEachOther) {
    Physics::IgnoreLayerCollision(8, 9);
    // One unit thick and centred at -0.5, so the floor fills y -1 to 0. A box below -1 has gone
    // right through it.
    auto* floor = StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, 9);
    (void)floor;
    Rigidbody* box = Box({0, 2, 0});
    box->GetSceneObject()->SetLayer(8);
    // Stands 3 to the side, clear of the first box, and keeps its default layer to show that the
    // floor is solid for others.
    Rigidbody* other = Box({3, 2, 0});
    Steps(50);
    EXPECT_LT(box->Position().y, -1.0f);            // fell through
    EXPECT_NEAR(other->Position().y, 0.5f, 0.02f);  // default layer lands
    // Asked with the layers swapped, since the rule holds for the pair in either order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    // The setting belongs to Physics and not to the scene's objects, so the pair is made to
    // collide again before the test ends.
    Physics::IgnoreLayerCollision(8, 9, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
}

}  // namespace
