// The suction gun over real props: the capture wait, the flight and its scale, the magazine order,
// the capacity, the cooldown and the fill reports.
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/DamageCollider.h"
#include "game/combat/Enemy.h"
#include "game/gameplay/entities/SuctionEntityBase.h"
#include "game/gameplay/entities/SuctionEntityEnemy.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "game/gameplay/weapon/WeaponConfig.h"
#include "game/persistence/VariableTracker.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

class WeaponTest : public GameplayFixture {
  protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        auto* ground = SceneObject::Create("Ground");
        ground->SetLayer(3);
        ground->GetTransform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        auto* gun = SceneObject::Create("Gun");
        auto* shot = SceneObject::Create("ShotPoint", gun->GetTransform());
        shot->GetTransform()->SetPosition({0, 1.4f, 0.6f});
        weapon = gun->AddComponent<SuctionWeapon>();
        weapon->_shotPoint = shot->GetTransform();
        auto* areaGo = SceneObject::Create("Area");
        areaGo->SetLayer(10);
        areaGo->AddComponent<SphereCollider>()->SetIsTrigger(true);
        area = areaGo->AddComponent<SuctionArea>();
        area->_radius = 1.2f;
        area->Init();
        weapon->Init(area);
        weapon->FillChanged.Add(Event<int>::Handler::FromCallable([this](int n) {
            fills.push_back(n);
            fillTimes.push_back(Now());
        }));
        weapon->NoAmmo.Add(Event<>::Handler::FromCallable([this] { ++noAmmo; }));
        area->SetPosition({0, 10, 30});  // far from everything until a test aims it
    }

    SuctionProps* Prop(const char* name, Vector3 at) {
        auto* prefab = Resources::Load<Prefab>(std::string("Prefabs/Props/") + name);
        EXPECT_NE(prefab, nullptr) << name;
        if (!prefab) return nullptr;
        SceneObject* go = Instantiate(prefab->Root(), at, Quat::Identity());
        auto* p = go->GetComponent<SuctionProps>();
        p->Init(nullptr);
        return p;
    }
    // Stores an entity through the whole capture path (wait skipped) and waits for the flight.
    void Store(SuctionEntityBase* e) {
        const size_t before = fills.size();
        weapon->TrySuckItem(e);
        for (int i = 0; i < 60 && fills.size() == before; ++i) Frames(1);
        ASSERT_GT(fills.size(), before);
    }

    // The magazine once every flight under way has landed.
    int AmmoCountAfterFlights() {
        for (int i = 0; i < 120 && weapon->InFlight() > 0; ++i) Frames(1);
        return weapon->AmmoCount();
    }

    SuctionWeapon* weapon = nullptr;
    SuctionArea* area = nullptr;
    std::vector<int> fills;
    std::vector<double> fillTimes;
    int noAmmo = 0;
};

TEST_F(WeaponTest, AnEntityStayingForItsDelayIsCapturedOneThatLeavesJustBeforeIsNot) {
    SuctionProps* crate = Prop("Crate", {0, 0.3f, 5});
    crate->_suctionDelay = 0.5f;
    Seconds(0.5f);  // settle on the ground
    weapon->SwitchWeaponMode(SuctionWeapon::WeaponMode::SuckIn);
    area->SetPosition({0, 0.5f, 5});
    int waited = 0;
    while (!crate->HasPendingCapture() && waited++ < 10) Frames(1);
    ASSERT_TRUE(crate->HasPendingCapture()) << "entering the area starts the wait";
    const double entered = Now();
    while (Now() < entered + 0.5 - 0.05) Frames(1);  // just before the delay ends
    area->SetPosition({0, 10, 30});
    Seconds(1.0f);
    EXPECT_FALSE(crate->InSuctionProcess);
    EXPECT_FALSE(crate->HasPendingCapture());
    EXPECT_EQ(weapon->AmmoCount(), 0);

    area->SetPosition({0, 0.5f, 5});  // back in: a new, full wait
    Seconds(1.2f);
    EXPECT_TRUE(crate->InSuctionProcess);
    EXPECT_EQ(weapon->AmmoCount(), 1);
    EXPECT_FALSE(crate->GetSceneObject()->ActiveSelf()) << "stored items are switched off";
    EXPECT_EQ(fills, (std::vector<int>{1}));
}

TEST_F(WeaponTest, AFlightLastsOneOverTheSpeedAndShrinksToNothingAfterThePointOfChange) {
    SuctionProps* ball = Prop("Ball", {0, 0.3f, 5});
    Seconds(0.3f);
    ball->_pointForChangeScale = 0.5f;
    const double start = Now();
    weapon->TrySuckItem(ball);
    EXPECT_TRUE(ball->InSuctionProcess) << "the flight begins at once";
    std::vector<float> scales;
    while (fills.empty() && Now() < start + 2) {
        scales.push_back(ball->GetTransform()->LocalScale().x);
        Frames(1);
    }
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fillTimes[0] - start, 1.0 / WeaponConfig::Instance()->SuctionSpeed, 1.5 / 60.0);
    ASSERT_GE(scales.size(), 20u);
    EXPECT_FLOAT_EQ(scales[scales.size() / 4], 1.0f) << "keeps its size in the first half";
    EXPECT_LT(scales.back(), 0.15f) << "nearly gone by the end";
    EXPECT_EQ(ball->GetTransform()->LocalScale().x, 1.0f) << "stored with its own scale back";
}

TEST_F(WeaponTest, ItemsComeOutLastInFirstOutAndOnlyTheLastShotReportsNoAmmo) {
    SuctionProps* a = Prop("Crate", {-1, 0.3f, 4});
    SuctionProps* b = Prop("Brick", {0, 0.3f, 4});
    SuctionProps* c = Prop("PaintCan", {1, 0.3f, 4});
    Frames(2);
    Store(a);
    Store(b);
    Store(c);
    EXPECT_EQ(fills, (std::vector<int>{1, 2, 3}));
    std::vector<SuctionEntityBase*> fired;
    for (int shot = 0; shot < 3; ++shot) {
        weapon->TryShoot({0, 1, 20});
        for (SuctionEntityBase* e : {static_cast<SuctionEntityBase*>(a), static_cast<SuctionEntityBase*>(b),
                                     static_cast<SuctionEntityBase*>(c)})
            if (e->IsShoted && std::find(fired.begin(), fired.end(), e) == fired.end()) fired.push_back(e);
        EXPECT_EQ(noAmmo, shot == 2 ? 1 : 0) << "after shot " << shot;
        Seconds(0.8f);
    }
    EXPECT_EQ(fired, (std::vector<SuctionEntityBase*>{c, b, a}));
    EXPECT_EQ(fills, (std::vector<int>{1, 2, 3, 2, 1, 0}));
}

TEST_F(WeaponTest, AFullMagazineLeavesTheEntityWhereItIs) {
    WeaponConfig* cfg = WeaponConfig::Instance();
    const int saved = cfg->MaxItemsCount;
    cfg->MaxItemsCount = 2;
    SuctionProps* a = Prop("Crate", {-1, 0.3f, 4});
    SuctionProps* b = Prop("Brick", {0, 0.3f, 4});
    SuctionProps* c = Prop("Tyre", {1, 0.3f, 4});
    Frames(2);
    Store(a);
    Store(b);
    weapon->TrySuckItem(c);
    Frames(40);
    EXPECT_FALSE(c->InSuctionProcess);
    EXPECT_TRUE(c->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(weapon->AmmoCount(), 2);
    cfg->MaxItemsCount = saved;
}

TEST_F(WeaponTest, CooldownHoldsBetweenShotsAndSurvivesAModeSwitch) {
    for (int i = 0; i < 3; ++i) {
        SuctionProps* p = Prop("Ball", {static_cast<float>(i) - 1, 0.3f, 4});
        Frames(1);
        Store(p);
    }
    fills.clear();
    fillTimes.clear();
    const double start = Now();
    weapon->TryShoot({0, 1, 20});
    weapon->SwitchWeaponMode(SuctionWeapon::WeaponMode::SuckIn);
    weapon->SwitchWeaponMode(SuctionWeapon::WeaponMode::PushOut);
    while (Now() < start + 3) {
        weapon->TryShoot({0, 1, 20});  // what holding push-out mode does every frame
        Frames(1);
    }
    ASSERT_EQ(fills, (std::vector<int>{2, 1, 0}));
    EXPECT_NEAR(fillTimes[1] - fillTimes[0], 0.75, 1.5 / 60.0);
    EXPECT_NEAR(fillTimes[2] - fillTimes[1], 0.75, 1.5 / 60.0);
    EXPECT_EQ(noAmmo, 1);
}

TEST_F(WeaponTest, AnEnemyTakenAliveDiesAtTheStartOfItsFlightAndCanBeFiredBack) {
    SceneObject* go = Instantiate(Resources::Load<Prefab>("Prefabs/Enemies/Runner")->Root(), {0, 0, 6},
                                  Quat::Euler(0, 180, 0));
    auto* entity = go->AddComponent<SuctionEntityEnemy>();
    Enemy* enemy = go->GetComponent<Enemy>();
    enemy->Init();
    int dead = 0;
    enemy->Dead.Add(Event<Enemy*>::Handler::FromCallable([&](Enemy*) { ++dead; }));
    Frames(2);
    ASSERT_TRUE(entity->CanSuckIn());
    const int kills = VariableTracker::GetDataAnyWay("Enemy Kills").AddIntValue;
    weapon->TrySuckItem(entity);
    EXPECT_EQ(dead, 1) << "reported dead as the flight begins";
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_EQ(VariableTracker::GetDataAnyWay("Enemy Kills").AddIntValue, kills + 1)
        << "a kill of the tracked statistics too, which kill quests follow";
    Frames(40);
    ASSERT_EQ(weapon->AmmoCount(), 1);
    EXPECT_FALSE(go->ActiveSelf());
    weapon->TryShoot({0, 1, 20});  // out of the magazine with its ragdoll on
    EXPECT_TRUE(go->ActiveSelf());
    Frames(30);
    EXPECT_EQ(dead, 1);
    EXPECT_EQ(VariableTracker::GetDataAnyWay("Enemy Kills").AddIntValue, kills + 1) << "counted once";
    EXPECT_EQ(enemy->Damagable()->CurrentTeam(), Damageable::Team::Neitral);
}

// Taken by the gun, an enemy's ragdoll gets no push (the push is a blow's, and a blow landed before
// left one waiting); a brawler struck down by the same blow is pushed. A corpse that has begun to
// sink can no longer be taken.
TEST_F(WeaponTest, ATakenEnemysRagdollIsNotPushedAndASinkingCorpseCannotBeTaken) {
    auto spawn = [](Vector3 at) {
        SceneObject* go = Instantiate(Resources::Load<Prefab>("Prefabs/Enemies/Brawler")->Root(), at,
                                      Quat::Euler(0, 180, 0));
        go->GetComponent<Enemy>()->Init();
        return go;
    };
    auto fastestLimb = [](Enemy* e) {
        float most = 0;
        std::vector<Rigidbody*> bodies;
        e->GetSceneObject()->GetComponentsInChildren(bodies);
        for (Rigidbody* b : bodies)
            if (!b->IsKinematic())
                most = std::max(most, glm::length(Vector3(b->Velocity().x, 0, b->Velocity().z)));
        return most;
    };
    auto* blowGo = SceneObject::Create("Blow");
    auto* blow = blowGo->AddComponent<DamageCollider>();
    blow->SetTeam(Damageable::Team::Player);
    blow->SetDamageCount(1);
    blow->SetForce(60);

    SceneObject* taken = spawn({-1.5f, 0, 6});
    SceneObject* struck = spawn({1.5f, 0, 6});
    Frames(2);
    Enemy* takenEnemy = taken->GetComponent<Enemy>();
    Enemy* struckEnemy = struck->GetComponent<Enemy>();
    // At head height: the push, where one is given, goes to a free limb (the pelvis is held by the flight).
    for (Enemy* e : {takenEnemy, struckEnemy}) {
        blowGo->GetTransform()->SetPosition(e->GetTransform()->Position() + Vector3(0, 1.7f, -1));
        blow->ThrowDamage(e->Damagable(), e->GetTransform()->Position() + Vector3(0, 1.7f, 0));
    }
    ASSERT_TRUE(takenEnemy->IsAlive()) << "two hit points: the first blow leaves it standing";
    blow->ThrowDamage(struckEnemy->Damagable(),
                      struckEnemy->GetTransform()->Position() + Vector3(0, 1.7f, 0));
    ASSERT_FALSE(struckEnemy->IsAlive());
    // A flight slow enough that it drags the limbs along by nothing worth measuring.
    WeaponConfig* config = WeaponConfig::Instance();
    const float speed = config->SuctionSpeed;
    config->SuctionSpeed = 0.01f;
    weapon->TrySuckItem(taken->GetComponent<SuctionEntityEnemy>());
    ASSERT_FALSE(takenEnemy->IsAlive()) << "taken alive: dead as the flight begins";
    Frames(2);
    config->SuctionSpeed = speed;
    EXPECT_GT(fastestLimb(struckEnemy), 1.0f) << "struck down: pushed by the blow";
    EXPECT_LT(fastestLimb(takenEnemy), 0.5f) << "taken: no push";

    // The struck one lies for the corpse time, then sinks: the gun no longer takes it.
    auto* corpse = struck->GetComponent<SuctionEntityEnemy>();
    for (int i = 0; i < 60 * 8 && !struckEnemy->InDestroyAnimation(); ++i) Frames(1);
    ASSERT_TRUE(struckEnemy->InDestroyAnimation());
    EXPECT_FALSE(corpse->CanSuckIn());
    const int before = AmmoCountAfterFlights();
    weapon->TrySuckItem(corpse);
    EXPECT_FALSE(corpse->InSuctionProcess) << "no flight for a sinking corpse";
    EXPECT_EQ(AmmoCountAfterFlights(), before);
}

TEST_F(WeaponTest, UnusableConfigurationValuesAreNamedAndReplaced) {
    WeaponConfig cfg;
    cfg.MaxItemsCount = 0;
    cfg.ShotCooldownTime = 0;
    cfg.SuctionSpeed = -1;
    const std::vector<std::string> problems = cfg.Sanitize();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("MaxItemsCount"), std::string::npos);
    EXPECT_NE(problems[1].find("ShotCooldownTime"), std::string::npos);
    EXPECT_NE(problems[2].find("SuctionSpeed"), std::string::npos);
    EXPECT_EQ(cfg.MaxItemsCount, 10);
    EXPECT_GT(cfg.ShotCooldownTime, 0.0f);
    EXPECT_GT(cfg.SuctionSpeed, 0.0f);
    FillIndicator fill;
    fill.Init(0, 3);  // no capacity: nothing lit, no division by zero
    EXPECT_EQ(fill.LitCount(), 0);
    fill.Init(10, 3);
    EXPECT_EQ(fill.LitCount(), 3);
    fill.UpdateIndication(14);
    EXPECT_EQ(fill.LitCount(), 14) << "counts above the maximum light every lamp";
}

}  // namespace

namespace {

// Captures that begin together are each tested against the stored count alone: the magazine may
// go over its size by the items in flight, and once full it takes nothing more.
TEST_F(WeaponTest, CapturesBegunTogetherAreNotHeldBackByItemsStillInFlight) {
    WeaponConfig* cfg = WeaponConfig::Instance();
    const int saved = cfg->MaxItemsCount;
    cfg->MaxItemsCount = 2;
    std::vector<SuctionProps*> props;
    for (int i = 0; i < 3; ++i) props.push_back(Prop("Crate", {static_cast<float>(i) - 1, 0.3f, 4}));
    SuctionProps* late = Prop("Brick", {0, 0.3f, 6});
    Frames(2);
    for (SuctionProps* p : props) weapon->TrySuckItem(p);
    EXPECT_EQ(weapon->InFlight(), 3);
    Seconds(1.0f);
    EXPECT_EQ(weapon->AmmoCount(), 3);
    weapon->TrySuckItem(late);
    Frames(2);
    EXPECT_FALSE(late->InSuctionProcess) << "a full magazine takes nothing more";
    cfg->MaxItemsCount = saved;
}

// A fired prop is gone five seconds later and can never be taken in again.
TEST_F(WeaponTest, AFiredPropIsRemovedAfterFiveSecondsAndIsNeverTakenAgain) {
    SuctionProps* crate = Prop("Crate", {0, 0.3f, 4});
    Frames(2);
    Store(crate);
    weapon->SwitchWeaponMode(SuctionWeapon::WeaponMode::PushOut);
    weapon->TryShoot({0, 1, 20});
    ASSERT_EQ(weapon->AmmoCount(), 0);
    Ref<SuctionProps> fired(crate);
    EXPECT_TRUE(crate->IsShoted);
    EXPECT_FALSE(crate->CanSuckIn());
    crate->StartCapture({});
    EXPECT_FALSE(crate->HasPendingCapture()) << "a fired prop does not wait in the area";
    weapon->TrySuckItem(crate);
    EXPECT_EQ(weapon->InFlight(), 0);
    Seconds(4.8f);
    EXPECT_TRUE(fired) << "still flying or lying after 4.8 s";
    Seconds(0.4f);
    EXPECT_FALSE(fired) << "removed at 5 s";
}

// The ten lamps on the gun: the first floor(count / size x 10) take their own lit material, the
// rest the off material.
TEST_F(WeaponTest, TheFillLampsLightTheirOwnMaterialsUpToTheFilledTenth) {
    auto* go = SceneObject::Create("Lamps");
    auto* lamps = go->AddComponent<FillIndicator>();
    std::vector<std::unique_ptr<Material>> lit;
    Material off;
    for (int i = 0; i < 10; ++i) {
        lit.push_back(std::make_unique<Material>());
        lamps->_onIndicatorMaterials.emplace_back(lit.back().get());
        auto* lamp = SceneObject::Create("Lamp", go->GetTransform())->AddComponent<MeshRenderer>();
        lamps->_meshIndicators.emplace_back(lamp);
    }
    lamps->_offIndicatorMaterial = &off;
    struct Case {
        int max, value, lit;
    };
    for (Case c : {Case{10, 0, 0}, Case{10, 3, 3}, Case{10, 10, 10}, Case{20, 5, 2}, Case{20, 19, 9},
                   Case{7, 1, 1}, Case{0, 5, 0}}) {
        lamps->Init(c.max, c.value);
        EXPECT_EQ(lamps->LitCount(), c.lit) << c.value << " of " << c.max;
        for (int i = 0; i < 10; ++i) {
            const Material* want = i < c.lit ? lit[static_cast<size_t>(i)].get() : &off;
            EXPECT_EQ(lamps->_meshIndicators[static_cast<size_t>(i)]->SharedMaterial(), want)
                << "lamp " << i << " at " << c.value << " of " << c.max;
        }
    }
    Object::DestroyImmediate(go);
}

// Seen from a camera at the player, a crate taken from close by keeps low (below the straight way
// into the muzzle, so out of the middle of the view) and, past the first third of the way, never
// looks bigger than the cap: it shrinks before the lens instead of growing over the screen.
TEST_F(WeaponTest, AnItemInFlightKeepsLowAndNeverLooksBiggerThanTheCapNearTheLens) {
    auto* eye = SceneObject::Create("Eye");
    eye->GetTransform()->SetPosition({0, 1.6f, 0});
    eye->AddComponent<Camera>();
    SuctionProps* crate = Prop("Crate", {0, 0.3f, 1.8f});
    Seconds(0.3f);
    float halfSize = 0;
    Vector3 offset(0);
    crate->FlightShape(halfSize, offset);
    ASSERT_GT(halfSize, 0.2f) << "the crate's own collider gives its size";
    const Vector3 start = crate->GetTransform()->Position();
    const Vector3 end = weapon->ShotPoint()->Position();
    const double began = Now();
    weapon->TrySuckItem(crate);
    float lowestBelowLine = 0, biggestLate = 0;
    while (fills.empty() && Now() < began + 2) {
        Frames(1);
        if (!fills.empty()) break;
        const float p =
            std::min(1.0f, static_cast<float>(Now() - began) * WeaponConfig::Instance()->SuctionSpeed);
        const Vector3 at = crate->GetTransform()->Position();
        // The way measured a frame ahead: the flight's own clock may lead the test's by one.
        const float line = start.y + (end.y - start.y) * std::min(1.0f, p + 2.0f / 60.0f);
        if (p < 0.9f) {
            EXPECT_LE(at.y, line + 1e-3f) << "never above the straight way, at " << p;
        }
        lowestBelowLine = std::max(lowestBelowLine, line - at.y);
        const float scale = crate->GetTransform()->LocalScale().x;
        const float seen =
            halfSize * scale / glm::length(at + offset * scale - eye->GetTransform()->Position());
        if (p > 0.4f) biggestLate = std::max(biggestLate, seen);
    }
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_GT(lowestBelowLine, 0.1f) << "bent down, not straight";
    EXPECT_LE(biggestLate, SuctionEntityBase::FlightSizeOnScreen * 1.02f);
    EXPECT_GT(halfSize / glm::length(start - eye->GetTransform()->Position()),
              SuctionEntityBase::FlightSizeOnScreen)
        << "the crate starts bigger than the cap, so the cap is what shrank it";
}

// The suction sphere's look fades as it comes near the camera: whole far away, partly shown in
// between, gone (not drawn) at the lens; its own material copy carries the fade.
TEST_F(WeaponTest, TheSuctionSphereFadesWithNearnessToTheCamera) {
    auto* eye = SceneObject::Create("Eye");
    eye->GetTransform()->SetPosition({0, 1.6f, 0});
    eye->AddComponent<Camera>();
    Material shared;
    shared.SetColor({0.3f, 0.8f, 1.0f, 0.2f});
    auto* visual = SceneObject::Create("Visual", area->GetTransform());
    auto* look = visual->AddComponent<MeshRenderer>();
    look->SetSharedMaterial(&shared);
    area->_visual = visual->GetTransform();
    area->_fadeNear = 2.0f;
    area->_fadeFar = 6.0f;
    area->Init();
    weapon->SwitchWeaponMode(SuctionWeapon::WeaponMode::SuckIn);
    struct Case {
        float distance, least, most;
        bool drawn;
    };
    for (Case c : {Case{12, 1, 1, true}, Case{6, 1, 1, true}, Case{4, 0.3f, 0.7f, true},
                   Case{2.5f, 0.0f, 0.1f, true}, Case{1.5f, 0, 0, false}, Case{8, 1, 1, true}}) {
        area->SetPosition(eye->GetTransform()->Position() + Vector3(0, 0, c.distance));
        EXPECT_GE(area->LookShown(), c.least) << c.distance << " m";
        EXPECT_LE(area->LookShown(), c.most) << c.distance << " m";
        EXPECT_EQ(look->Enabled(), c.drawn) << c.distance << " m";
        EXPECT_NEAR(look->GetMaterial()->GetColor().a, 0.2f * area->LookShown(), 1e-5f) << c.distance << " m";
    }
    EXPECT_FLOAT_EQ(shared.GetColor().a, 0.2f) << "the shared material is left alone";
}

}  // namespace
