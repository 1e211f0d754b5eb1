// Walking and dying: a walker plans only for a target within its search distance and keeps its
// old path when the target moves away; an enemy start off the mesh is reported once and stands;
// a corpse lies for the corpse time, then sinks and is removed once.
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

#include "CombatFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/AIConfig.h"
#include "game/combat/Enemy.h"
#include "game/persistence/VariableTracker.h"

using namespace engine;
using namespace game;
using Team = Damageable::Team;

namespace {

// Collects what is logged while it lives.
class LogCapture {
  public:
    // The sink keeps a reference to _text and is added beside the sinks already there, so normal
    // logging goes on.
    LogCapture() : _sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(_text)) {
        Log::Get().sinks().push_back(_sink);
    }
    // The logger outlives this object and shares ownership of the sink. If the sink stayed in the
    // list, the next message would be written to a stream that no longer exists.
    ~LogCapture() {
        auto& sinks = Log::Get().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), _sink), sinks.end());
    }
    // The search goes on one character after each hit, so overlapping occurrences count too: "aa"
    // is found twice in "aaa".
    int Count(const std::string& needle) const {
        const std::string s = _text.str();
        int n = 0;
        for (size_t at = s.find(needle); at != std::string::npos; at = s.find(needle, at + 1)) ++n;
        return n;
    }

  private:
    // Must be declared before _sink: members are built in this order and destroyed in reverse, so
    // the stream is there for the sink's whole life.
    std::ostringstream _text;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> _sink;
};

class EnemyLifeTest : public combattest::CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        SceneLoader::CreateScene("Life");
        SceneObject* floor = SceneObject::Create("Floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        // With a box of side 1 this puts the top of the floor at y = 0 and its edges 15 m from the
        // centre. The start at (40, 0, 40) used below is therefore outside it.
        floor->GetTransform()->SetLocalScale({30, 1, 30});
        floor->AddComponent<BoxCollider>();
        SceneObject::Create("Locator")->AddComponent<PhysicsEntityLocator>();
        // The floor has just been moved and scaled. The colliders must follow before the mesh is
        // baked from the scene.
        Physics::SyncTransforms();
        ASSERT_TRUE(NavMesh::BakeScene());
    }
    Damageable* Target(Vector3 at) {
        SceneObject* go = SceneObject::Create("Target");
        go->GetTransform()->SetPosition(at);
        auto* d = go->AddComponent<Damageable>();
        d->SetTeamField(Team::Player);
        return d;
    }
    AIFollowPlayer* Walker(Vector3 at, float searchDistance) {
        SceneObject* go = SceneObject::Create("Walker");
        go->GetTransform()->SetPosition(at);
        // The object stays inactive until the fields are set, so the component does not start with
        // half of them.
        go->SetActive(false);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        auto* w = go->AddComponent<AIFollowPlayer>();
        w->SetBody(rb);
        w->SetTargetType(AIFollowPlayer::TargetType::NearestEnemy);
        w->SetSearchDistance(searchDistance);
        w->SetRecalculatePathTime(0.25f);
        w->SetSpeed(3);
        // The walker is handed over switched off. A test can first subscribe to Moved and then
        // enable it, and so misses no step.
        w->SetEnabled(false);
        go->SetActive(true);
        return w;
    }

  public:
    int moved = 0;
    // Public because a test body is a subclass, and C++ does not let it take the address of a
    // protected member as &EnemyLifeTest::OnMoved.
    void OnMoved(float) { ++moved; }
};

}  // namespace

TEST_F(EnemyLifeTest, WalkerPlansOnlyWithinSearchDistanceAndKeepsItsOldPath) {
    Damageable* far = Target({0, 0, 10});
    // The target is 12 m away and the search distance is 4 m.
    AIFollowPlayer* w = Walker({0, 0, -2}, 4);
    w->Moved.Add(this, &EnemyLifeTest::OnMoved);
    w->SetEnabled(true);
    Seconds(1.5f);
    EXPECT_TRUE(w->Path().corners.empty()) << "a target never within reach gives no path";
    EXPECT_EQ(moved, 0) << "and the walker stands";
    EXPECT_EQ(w->GetTransform()->Position(), Vector3(0, 0, -2));

    // The target comes within reach: a path is planned and walked.
    far->GetTransform()->SetPosition({3, 0, -2});
    // A little longer than the 0.25 s between two plans, so at least one plan falls into it. The
    // target is now 3 m from the walker.
    Seconds(0.3f);
    ASSERT_FALSE(w->Path().corners.empty());
    const Vector3 goal = w->Path().corners.back();
    EXPECT_NEAR(goal.x, 3, 0.3f);
    EXPECT_GT(moved, 0);

    // It leaves the search distance at once: the old path is walked to its end, then it stands.
    far->GetTransform()->SetPosition({-12, 0, 12});
    // The target is now over 18 m away. At 3 m/s the walker could cover 7.5 m in this time, more
    // than enough for what is left of a 3 m path.
    Seconds(2.5f);
    EXPECT_EQ(w->Path().corners.back(), goal) << "the old path is kept";
    const Vector3 p = w->GetTransform()->Position();
    EXPECT_NEAR(p.x, goal.x, 0.2f);
    EXPECT_NEAR(p.z, goal.z, 0.2f);
    // Taken after the walker has arrived, so any further Moved would show as a difference.
    const int movedAtEnd = moved;
    Seconds(1.0f);
    EXPECT_EQ(moved, movedAtEnd) << "no Moved once the path is done";

    // Stopping keeps the path but no longer walks it.
    far->GetTransform()->SetPosition({-1, 0, -2});
    Seconds(0.3f);
    w->SetEnabled(false);
    // Read after the walker is switched off, so the exact comparison below allows no further step
    // at all.
    const Vector3 stopped = w->GetTransform()->Position();
    Seconds(1.0f);
    EXPECT_EQ(w->GetTransform()->Position(), stopped);
    EXPECT_FALSE(w->Path().corners.empty());
}

TEST_F(EnemyLifeTest, StartOffTheMeshIsReportedOnceAndTheWalkerStands) {
    Target({0, 0, 0});
    LogCapture log;
    // The distance to the target is about 57 m and the search distance 100 m, so it is the start
    // off the mesh that holds the walker back, not the range.
    AIFollowPlayer* w = Walker({40, 0, 40}, 100);
    w->Moved.Add(this, &EnemyLifeTest::OnMoved);
    w->SetEnabled(true);
    // Room for about twelve plans at 0.25 s each, yet the message may appear only once.
    Seconds(3.0f);
    EXPECT_EQ(log.Count("off the navigation mesh; it stands"), 1);
    EXPECT_EQ(log.Count("NavMesh: path start"), 0) << "the planner is not asked from off the mesh";
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(w->GetTransform()->Position(), Vector3(40, 0, 40));
}

TEST_F(EnemyLifeTest, CorpseLiesForItsTimeThenSinksAndIsRemovedOnce) {
    AIConfig* config = AIConfig::Instance();
    ASSERT_NE(config, nullptr);
    auto* prefab = Resources::Load<SceneObject>("Prefabs/Enemies/Runner");
    ASSERT_NE(prefab, nullptr);
    SceneObject* go = Instantiate(prefab, Vector3(0, 0, 3), Quaternion(1, 0, 0, 0));
    auto* enemy = go->GetComponent<Enemy>();
    enemy->Init();
    int dead = 0, destroyed = 0;
    enemy->Dead.Add(Delegate<void(Enemy*)>::FromCallable([&](Enemy*) { ++dead; }));
    enemy->DestroyEnemy.Add(Delegate<void(Enemy*)>::FromCallable([&](Enemy*) { ++destroyed; }));
    // The kill counter may already hold kills from elsewhere, so only the difference is checked.
    VariableData before = VariableTracker::GetDataAnyWay(Damageable::EnemyKillsAnalyticsKey);

    // An enemy that never walks still dies, is counted and sinks.
    enemy->Damagable()->TryDealDamage(5, Team::Player);
    EXPECT_EQ(dead, 1);
    VariableData after = VariableTracker::GetDataAnyWay(Damageable::EnemyKillsAnalyticsKey);
    EXPECT_EQ(after.CurrentIntValue, before.CurrentIntValue + 1);
    enemy->Kill(true);
    EXPECT_EQ(dead, 1) << "Kill of the dead does nothing";

    const float corpse = config->CorpseTime();
    // With a corpse time of 2.5 s the checks fall at 2.3 s and 2.7 s, just before and just after
    // the sinking begins.
    Seconds(corpse - 0.2f);
    EXPECT_FALSE(enemy->InDestroyAnimation());
    // Read before the sinking, as the height from which DisposeYPoint is measured: the root must
    // end 1.5 m below it.
    const float rootY = go->GetTransform()->Position().y;
    Seconds(0.4f);
    EXPECT_TRUE(enemy->InDestroyAnimation());
    // Sinking: down by DisposeYPoint over DisposeTime once the ragdoll rests.
    for (int i = 0; i < 60 * 6 && destroyed == 0; ++i) Frames(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_NEAR(go->GetTransform()->Position().y, rootY + config->DisposeYPoint(), 0.05f);
    EXPECT_FALSE(enemy->Ragdoll()->IsActive()) << "the ragdoll is switched off before sinking";
    // More time after the removal, in which neither event may be raised again.
    Seconds(2.0f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(dead, 1);
}

TEST_F(EnemyLifeTest, SuctionTakesALivingEnemyWithoutCorpseTimerAndFiringStartsIt) {
    auto* prefab = Resources::Load<SceneObject>("Prefabs/Enemies/Brawler");
    ASSERT_NE(prefab, nullptr);
    auto* enemy = Instantiate(prefab, Vector3(0, 0, 3), Quaternion(1, 0, 0, 0))->GetComponent<Enemy>();
    enemy->Init();
    int dead = 0, destroyed = 0;
    enemy->Dead.Add(Delegate<void(Enemy*)>::FromCallable([&](Enemy*) { ++dead; }));
    enemy->DestroyEnemy.Add(Delegate<void(Enemy*)>::FromCallable([&](Enemy*) { ++destroyed; }));
    // Kill(false) raises Dead and turns the ragdoll on, but starts no corpse timer. That is left
    // to StartDestroyRoutine below.
    enemy->Kill(false);
    EXPECT_EQ(dead, 1);
    EXPECT_TRUE(enemy->Ragdoll()->IsActive());
    EXPECT_EQ(enemy->Damagable()->CurrentTeam(), Team::Neitral);
    // 3.5 s with the shipped values, one second past the point where a normal corpse begins to
    // sink.
    Seconds(AIConfig::Instance()->CorpseTime() + 1.0f);
    EXPECT_FALSE(enemy->InDestroyAnimation()) << "a held enemy has no corpse timer";
    enemy->Ragdoll()->SetIsActive(false);
    // The ragdoll is switched off before the body is put back and on again only before the destroy
    // routine, which is the way of an enemy that is held and then fired.
    enemy->ResetBodyTransform();
    enemy->Kill(false);
    enemy->Kill(true);
    EXPECT_EQ(dead, 1) << "Dead is raised at the first death only";
    enemy->Ragdoll()->SetIsActive(true);
    enemy->StartDestroyRoutine();
    // At least 4 s are needed, 2.5 s lying and 1.5 s sinking. The rest of the 10 s is for the
    // ragdoll to come to rest.
    for (int i = 0; i < 60 * 10 && destroyed == 0; ++i) Frames(1);
    EXPECT_EQ(destroyed, 1);
}
