// The caster (shipped template and AIConfig spell): its weapon fires only while it is alive and
// its segment's fight is on, with a visible wind-up before each orb; death, suction and the end
// of the level stop it for good. Its health bar shows from the first hit; the bar's own rules.
#include <functional>
#include <string>

#include "CombatFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/EnemyAddons.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"

using namespace engine;
using namespace game;
using Team = Damageable::Team;

namespace {

// Looks at direct children only and gives the first one of that name, or null.
Transform* FindChild(Transform* t, const std::string& name) {
    for (Transform* c : t->Children())
        if (c->GetSceneObject()->Name() == name) return c;
    return nullptr;
}

class RangeAttackTest : public combattest::CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        SceneLoader::CreateScene("Range");
        SceneObject* floor = SceneObject::Create("Floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->GetTransform()->SetLocalScale({40, 1, 40});
        floor->SetLayer(3);
        floor->AddComponent<BoxCollider>();
        SceneObject* p = SceneObject::Create("Player");
        // Inactive until the team and the hit points are set, so the components start with their
        // final values.
        p->SetActive(false);
        p->AddComponent<Rigidbody>()->SetIsKinematic(true);
        p->AddComponent<CapsuleCollider>()->SetCenter({0, 0.9f, 0});
        player = p->AddComponent<Damageable>();
        player->SetTeamField(Team::Player);
        // Enough hit points for the player to live through several orbs, so the caster does not
        // lose its target halfway.
        player->SetMAXHp(20);
        p->SetActive(true);
        MakeCaster();
    }
    // The shipped caster 11 m ahead of the player, facing it, placed in its segment.
    void MakeCaster() {
        auto* prefab = Resources::Load<SceneObject>("Prefabs/Enemies/Caster");
        ASSERT_NE(prefab, nullptr);
        SceneObject* go = Instantiate(prefab, Vector3(0, 0, 11), Quat::Euler({0, 180, 0}));
        caster = go->GetComponent<Enemy>();
        ranged = go->GetComponent<RangeAttackEnemy>();
        ASSERT_NE(caster, nullptr);
        ASSERT_NE(ranged, nullptr);
        caster->Init();
        // The weapon is made when the component starts, not when the prefab is copied. These
        // frames let that happen before a test asks for it.
        Frames(2);
    }
    // The orbs that exist in the scene at this moment, whoever cast them.
    static int Orbs() {
        std::vector<SimpleProjectile*> all;
        FindAll(all);
        return static_cast<int>(all.size());
    }
    // Orbs that left the caster over `seconds`, counted as they appear.
    int OrbsCastOver(float seconds) {
        // Orbs already in flight are the starting level and are not counted. Only rises are added:
        // counts of 0, 1, 1, 0, 1 on successive frames give 2, and the orb that vanished takes
        // nothing away.
        int cast = 0, before = Orbs();
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Frames(1);
            const int now = Orbs();
            if (now > before) cast += now - before;
            before = now;
        }
        return cast;
    }
    // MakeCaster overwrites the two pointers below, so they always mean the newest caster.
    Damageable* player = nullptr;
    Enemy* caster = nullptr;
    RangeAttackEnemy* ranged = nullptr;
};

}  // namespace

TEST_F(RangeAttackTest, CastsOnlyInItsFightWithAWindUpAndHurtsThePlayer) {
    ASSERT_NE(ranged->Weapon(), nullptr) << "the weapon of AIConfig's spell is made when it starts";
    // The same time span as the loop below, in which an orb must appear once the fight is on. The
    // silence here is thus not just a long wind-up.
    EXPECT_EQ(OrbsCastOver(6), 0) << "placed and waiting: no fight yet";
    EXPECT_FALSE(ranged->IsFiring());

    caster->TurnOnLogic();  // its segment's fight begins
    bool sawWindUp = false;
    SceneObject* charge = FindChild(caster->GetTransform(), "Charge")->GetSceneObject();
    for (int i = 0; i < 60 * 6 && Orbs() == 0; ++i) {
        Frames(1);
        // Both must hold in the same frame, and once seen it stays true. The loop ends with the
        // first orb, so all of this was seen no later than the frame in which it left.
        sawWindUp = sawWindUp || (ranged->IsWindingUp() && charge->ActiveSelf());
    }
    EXPECT_TRUE(ranged->IsFiring());
    EXPECT_TRUE(sawWindUp) << "the charge shows before the orb leaves";
    EXPECT_EQ(Orbs(), 1);
    EXPECT_FALSE(charge->ActiveSelf());
    Seconds(3.5f);
    // Only some loss is asked for, because how many orbs have landed by now is not fixed.
    EXPECT_LT(player->HP(), 20) << "a slow orb from 11 m away reached the player";
}

TEST_F(RangeAttackTest, DeathSuctionAndTheLevelsEndStopItForGood) {
    struct Case {
        const char* what;
        // Each case brings its own way to stop the caster. The two that need no captured state
        // work on the enemy passed in, the last one ignores it and raises the event for the whole
        // level.
        std::function<void(Enemy*)> stop;
    } cases[] = {
        {"killed", [](Enemy* e) { e->Damagable()->TryDealDamage(5, Team::Player); }},
        {"sucked in", [](Enemy* e) { e->Kill(false); }},
        {"the level ends", [](Enemy*) { EventManager::Invoke(GameStatesEM::EndGame); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh caster for each case, since a stopped one never fires again. The one SetUp made
        // stays in the scene, but its fight is never turned on, so it adds no orbs.
        MakeCaster();
        caster->TurnOnLogic();
        Seconds(4.5f);
        // Without this the zero below would prove nothing, as a caster that never began also casts
        // none.
        ASSERT_TRUE(ranged->IsFiring());
        c.stop(caster);
        EXPECT_FALSE(ranged->IsFiring());
        EXPECT_EQ(OrbsCastOver(8), 0);
        // Turning the fight on again must not revive the weapon.
        caster->TurnOnLogic();
        EXPECT_EQ(OrbsCastOver(3), 0) << "never again";
        Object::Destroy(caster->GetSceneObject());
    }
}

TEST_F(RangeAttackTest, HealthBarShowsFromTheFirstHitAndFollowsHitPoints) {
    Transform* bar = FindChild(caster->GetTransform(), "HealthBar");
    ASSERT_NE(bar, nullptr);
    auto* progress = bar->GetSceneObject()->GetComponent<Progressbar>();
    ASSERT_NE(progress, nullptr);
    SceneObject* fill = progress->bar->GetSceneObject();
    SceneObject* back = progress->barBg.Get();
    EXPECT_FALSE(fill->ActiveSelf()) << "a full bar says nothing";
    EXPECT_FALSE(back->ActiveSelf());
    // The width of the full bar, kept by the component. The fill is scaled relative to it.
    const float full = progress->initBarScale.x;

    // One point off takes the bar to half its width, so the shipped caster has 2 hit points and
    // the second hit kills it.
    caster->Damagable()->TryDealDamage(1, Team::Player);
    EXPECT_TRUE(fill->ActiveSelf());
    EXPECT_TRUE(back->ActiveSelf());
    EXPECT_NEAR(progress->bar->LocalScale().x, full * 0.5f, 1e-5f);
    caster->Damagable()->TryDealDamage(1, Team::Player);
    EXPECT_FALSE(fill->ActiveSelf()) << "hidden on death";
    EXPECT_FALSE(back->ActiveSelf());
}

TEST_F(RangeAttackTest, ProgressbarRules) {
    SceneObject* go = SceneObject::Create("Bar");
    go->SetActive(false);
    SceneObject* fill = SceneObject::Create("Fill", go->GetTransform());
    fill->GetTransform()->SetLocalScale({2, 0.1f, 0.1f});
    SceneObject* back = SceneObject::Create("Back", go->GetTransform());
    auto* d = go->AddComponent<Damageable>();
    d->SetTeamField(Team::Enemy);
    d->SetMAXHp(10);
    auto* p = go->AddComponent<Progressbar>();
    p->bar = fill->GetTransform();
    p->barBg = back;
    go->AddComponent<DamagableProgressBar>()->SetDamagable(d);
    go->SetActive(true);
    // Set after the object becomes active but before the first frame. The bar must show the value
    // found then, 7, not the maximum.
    d->SetHP(7);
    Frames(1);
    EXPECT_FLOAT_EQ(p->maxPoints, 10);
    EXPECT_FLOAT_EQ(p->curPoints, 7);
    // The full width is 2, and 2 * 7 / 10 = 1.4.
    EXPECT_NEAR(fill->GetTransform()->LocalScale().x, 1.4f, 1e-5f) << "7 of 10 at start";

    p->UpdateProgressbar(0);
    EXPECT_FALSE(fill->ActiveSelf());
    EXPECT_FALSE(back->ActiveSelf());
    // The width has a lower limit of a tenth, 2 * 0.1 = 0.2, so the scale does not shrink to zero
    // even though the bar is hidden.
    EXPECT_NEAR(fill->GetTransform()->LocalScale().x, 0.2f, 1e-5f) << "0 points: a tenth of the width";
    p->UpdateProgressbar(-1);
    EXPECT_FALSE(fill->ActiveSelf()) << "-1 shows no bar";
}
