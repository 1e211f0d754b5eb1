// The enemy assets: every kind loads with the values its kind has, and a broken copy (a missing
// clip, material or bone, a negative value) fails to load with the file and the field named, as
// does a level that holds it.
#include <filesystem>
#include <fstream>

#include "CombatFixture.h"
#include "game/combat/AIConfig.h"
#include "game/combat/CloseCombatEnemy.h"
#include "game/combat/DamagableWithShield.h"
#include "game/combat/Enemy.h"

using namespace engine;
using namespace game;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error. WriteBroken and the config
// test then stop at their search for the text to replace.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every test here works on a damaged copy in the test's own data directory or on the shipped
// assets. The copy is made from the shipped file at run time, so it differs in the one replaced
// piece only.
class EnemyAssetsTest : public combattest::CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        SceneLoader::CreateScene("Assets");
        broken = dataDir / "Resources";
        // An ofstream does not create missing directories, so they must be there before a test
        // writes into them.
        fs::create_directories(broken / "Prefabs" / "Enemies");
        fs::create_directories(broken / "Levels");
        // Both roots are needed: the broken files exist only under the first, while the animations
        // and materials they refer to come from the shipped assets under the second.
        Resources::SetRoots({broken.string(), std::string(SS_ASSETS_DIR) + "/Resources"});
    }
    // Writes Prefabs/Enemies/Broken.json: the brawler with one piece of text replaced.
    void WriteBroken(const std::string& from, const std::string& to) {
        std::string text = ReadText(fs::path(SS_ASSETS_DIR) / "Resources/Prefabs/Enemies/Brawler.json");
        // Only the first occurrence is replaced, so a field name that appears in several
        // components is told apart by its value: 0.36 for the collider's radius, 0.42 for the
        // trigger's.
        const size_t at = text.find(from);
        // An ASSERT leaves only this helper. The calling test is marked as failed but goes on.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the load that follows. Opening it also empties the file of the previous case.
        std::ofstream(broken / "Prefabs/Enemies/Broken.json") << text;
    }
    fs::path broken;
};

}  // namespace

TEST_F(EnemyAssetsTest, EveryKindLoadsWithItsOwnValues) {
    struct Kind {
        const char* path;
        int hp;
        float speed;
        bool shield;
    };
    // The literals build Kind objects in a temporary list that lives as long as the loop, so the
    // reference k stays valid.
    for (const Kind& k :
         {Kind{"Prefabs/Enemies/Brawler", 2, 1.8f, false}, Kind{"Prefabs/Enemies/Runner", 1, 3.0f, false},
          Kind{"Prefabs/Enemies/ShieldBearer", 3, 1.5f, true}}) {
        SCOPED_TRACE(k.path);
        auto* prefab = Resources::Load<SceneObject>(k.path);
        ASSERT_NE(prefab, nullptr);
        SceneObject* go = Instantiate(prefab);
        auto* e = go->GetComponent<Enemy>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Damagable()->MAXHp(), k.hp);
        // The shield is told by the run-time type of the hit-point component: the cast gives null
        // for the brawler and the runner and must succeed for the shield bearer.
        EXPECT_EQ(dynamic_cast<DamagableWithShield*>(e->Damagable()) != nullptr, k.shield);
        EXPECT_FLOAT_EQ(e->Walker()->Speed(), k.speed);
        EXPECT_GE(e->Walker()->SearchDistance(), 20.0f)
            << "enemies start 10-20 m away and must reach the player";
        EXPECT_FLOAT_EQ(e->Walker()->RecalculatePathTime(), 0.5f);
        auto* melee = go->GetComponent<CloseCombatEnemy>();
        ASSERT_NE(melee, nullptr);
        EXPECT_EQ(melee->DamageValue(), 1);
        EXPECT_FLOAT_EQ(melee->DelayBetweenAttack(), 4.0f);
        // An enemy stops where it touches the player's 1.5 m save zone, its centre about 2.4 m
        // from the player's body: the strike must reach that far, or nobody is ever struck.
        EXPECT_GE(melee->RangeToAttack(), 2.8f);
        EXPECT_EQ(e->Ragdoll()->EntityPhysics()->Bodies.size(), 11u);
        // Init is not called in this test, so this is the state the template itself gives: the
        // bodies do not fall under physics from the start.
        for (const auto& b : e->Ragdoll()->EntityPhysics()->Bodies) EXPECT_TRUE(b->IsKinematic());
        EXPECT_TRUE(e->StrikeCollider()->GetComponent<Collider>()->IsTrigger());
        EXPECT_EQ(e->StrikeCollider()->AttachedTeam(), Damageable::Team::Enemy);
        // The states are looked up by hash in layer 0. A result of 0 or more is an index and
        // counts as found.
        for (const char* state : {"Idle", "Walking", "Attack", "Death"})
            EXPECT_GE(e->AnimationControl()->GetAnimator()->Controller()->FindState(
                          0, Animator::StringToHash(state)),
                      0)
                << state;
        // Removed at once, so that the next kind is not loaded into a scene that still holds this
        // one.
        Object::DestroyImmediate(go);
    }
    AIConfig* config = AIConfig::Instance();
    ASSERT_NE(config, nullptr);
    // Together these say that a corpse lies for 2.5 s and then goes down 1.5 m in 1.5 s.
    // EnemyLifeTest reads the same values to time its checks.
    EXPECT_FLOAT_EQ(config->CorpseTime(), 2.5f);
    EXPECT_FLOAT_EQ(config->DisposeYPoint(), -1.5f);
    EXPECT_FLOAT_EQ(config->DisposeTime(), 1.5f);
    ASSERT_NE(config->DeathMaterial(), nullptr);
}

TEST_F(EnemyAssetsTest, BrokenEnemyFailsToLoadNamingFileAndField) {
    // `from` must stand in the brawler's file letter for letter. The last two parts are searched
    // for within the error's pointer and problem, not compared whole.
    struct Case {
        const char* what;
        std::string from, to;
        std::string pointerPart, problemPart;
    };
    // The bone case ends its text just before the id, so the added 9 becomes the id's first digit:
    // 12 would turn into 912, which no object has. The text of the agent radius, 0.4, is also the
    // beginning of 0.42. Whichever is met first becomes 4e9 or 4e92, both far above the limit.
    const Case cases[] = {
        {"missing controller", "Animations/Enemies/EnemyBody", "Animations/Enemies/Nowhere", "_controller",
         "missing asset"},
        {"missing material", "\"Materials/Enemies/Brawler\"", "\"Materials/Enemies/Chrome\"", "_materials",
         "missing asset"},
        {"missing bone", "\"_centerBody\": {\"$ref\": ", "\"_centerBody\": {\"$ref\": 9", "_centerBody",
         "dangling"},
        {"negative speed", "\"_movementSpeed\": 1.8", "\"_movementSpeed\": -1.8", "_movementSpeed",
         "negative"},
        {"negative interval", "\"_recalulatePathTime\": 0.5", "\"_recalulatePathTime\": -0.5",
         "_recalulatePathTime", "negative"},
        {"negative hit points", "\"_maxHp\": 2", "\"_maxHp\": -2", "_maxHp", "negative"},
        // The engine's own components check their fields the same way.
        {"negative agent speed", "\"_speed\": 1.8", "\"_speed\": -1.8", "_speed", "between 0 and 1000"},
        {"negative body mass", "\"_mass\": 60", "\"_mass\": -60", "_mass", "between 0 and 1000000"},
        {"negative collider radius", "\"_radius\": 0.36", "\"_radius\": -0.36", "_radius", "between 0"},
        {"negative trigger radius", "\"_radius\": 0.42", "\"_radius\": -0.42", "_radius", "between 0"},
        {"huge agent radius", "\"_radius\": 0.4", "\"_radius\": 4e9", "_radius", "between 0 and 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBroken(c.from, c.to);
        try {
            Resources::LoadChecked("Prefabs/Enemies/Broken");
            // Reached only when nothing was thrown. Without it a broken enemy that loads would
            // pass unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const AssetError& e) {
            EXPECT_NE(e.File().find("Broken.json"), std::string::npos) << e.what();
            EXPECT_NE(e.Pointer().find(c.pointerPart), std::string::npos) << e.what();
            EXPECT_NE(e.Problem().find(c.problemPart), std::string::npos) << e.what();
        }
        // Load answers a failure with null where LoadChecked throws. All cases share one path, so
        // an object left in the cache by one case would hide the error of the next.
        EXPECT_EQ(Resources::Load<SceneObject>("Prefabs/Enemies/Broken"), nullptr)
            << "no half-built enemy is cached";
    }
    // A level that holds the broken enemy fails to load as a whole.
    std::ofstream(broken / "Levels/WithBroken.json")
        << R"({"$prefab": {"name": "Segment", "children": [{"prefab": "Prefabs/Enemies/Broken"}]}})";
    // Broken.json still holds the last case of the loop, the huge agent radius, and the level
    // refers to it by path.
    EXPECT_THROW(Resources::LoadChecked("Levels/WithBroken"), AssetError);
}

TEST_F(EnemyAssetsTest, NegativeConfigValueFailsToLoad) {
    // SetUp makes only the directories for prefabs and levels.
    fs::create_directories(broken / "Configs");
    std::string text = ReadText(fs::path(SS_ASSETS_DIR) / "Resources/Configs/AIConfig.json");
    const std::string from = "\"_corpseTime\": 2.5";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), "\"_corpseTime\": -1");
    // The copy has a name of its own, so the shipped AIConfig is not shadowed by the first root.
    std::ofstream(broken / "Configs/BrokenAIConfig.json") << text;
    try {
        Resources::LoadChecked("Configs/BrokenAIConfig");
        ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
        // The field lies at the top of the document, so its whole pointer is known and compared
        // exactly.
        EXPECT_EQ(e.Pointer(), "/_corpseTime") << e.what();
    }
}
