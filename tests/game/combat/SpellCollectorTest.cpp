// Spells configuration and the spell collector: crafting unfolds to elements, a crafting list
// that loops or points past the list is refused when the configuration loads (naming the file
// and the field), the first pickup equips its start spell, and a weapon out of ammunition drops
// to the next collected element's start spell.
#include <filesystem>
#include <fstream>

#include "CombatFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/AIConfig.h"
#include "game/combat/SpellCollector.h"

using namespace engine;
using namespace game;
using Team = Damageable::Team;

namespace {

// An ingredient that is an element itself. Its unfolded list is just that element.
SpellCraft Pickup(PickupType t) {
    SpellCraft c;
    auto p = std::make_unique<CraftViaPickup>();
    p->PickupType = t;
    c.SetMode(Poly<ISpellCraft>(std::move(p)));
    return c;
}

// An ingredient that is another spell, named by its place in the configuration's list. The index
// is only stored here and is looked up when the crafting is unfolded.
SpellCraft ViaSpell(int index) {
    SpellCraft c;
    auto p = std::make_unique<CraftViaSpell>();
    p->SpellIndex = index;
    c.SetMode(Poly<ISpellCraft>(std::move(p)));
    return c;
}

// A spell of the given element with the shipped weapon, fast and with `bullets` shots.
SpellData Spell(const std::string& name, PickupType type, int bullets, std::vector<SpellCraft> craft = {}) {
    SpellData s = AIConfig::Instance()->RangeEnemySpell();
    s.SetName(name);
    s.SetMainType(type);
    // With endless ammunition the bullet count below would have no effect and the weapon would
    // never run dry.
    s.SetIsInfinityAmmo(false);
    // A cast to a reference throws if the shipped spell has data of another type, so the test
    // stops here and does not go on with a wrong spell.
    auto& data = dynamic_cast<SimpleSpellData&>(*s.MutableData());
    data.MutableStats().SetBulletCount(bullets);
    // Short enough for a weapon to be emptied within a fraction of a second.
    data.MutableStats().SetShotDelay(0.2f);
    data.MutableStats().SetDistance({30, 30});
    data.MutableCraft() = std::move(craft);
    return s;
}

std::string Replaced(std::string s, const std::string& what, const std::string& by) {
    // If the text is not found, replace throws std::out_of_range, so a case cannot quietly run on
    // unchanged JSON.
    s.replace(s.find(what), what.size(), by);
    return s;
}

class SpellCollectorTest : public combattest::CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        SceneLoader::CreateScene("Collector");
        ASSERT_NE(AIConfig::Instance(), nullptr);
    }
    void TearDown() override {
        // The configurations are made with plain new and belong to the fixture. They are destroyed
        // before the base fixture is taken down.
        for (SpellsConfig* c : made) Object::DestroyImmediate(c);
        CombatFixture::TearDown();
    }
    SpellsConfig* Config() {
        auto* c = new SpellsConfig();
        made.push_back(c);
        return c;
    }
    std::vector<SpellsConfig*> made;
};

}  // namespace

TEST_F(SpellCollectorTest, CraftingUnfoldsIngredientsToTheirElementsInOrder) {
    SpellsConfig* config = Config();
    auto& spells = config->MutableSpells();
    spells.push_back(Spell("Steam", PickupType::Water, 1, {}));
    spells.back().MutableData()->MutableCraft().push_back(Pickup(PickupType::Water));
    spells.back().MutableData()->MutableCraft().push_back(Pickup(PickupType::Fire));
    spells.push_back(Spell("Storm", PickupType::Lighting, 1, {}));
    // Storm, at index 1, is made from Steam, at index 0, and lightning. Steam is unfolded in its
    // place, so the result is Water, Fire, Lighting, in the order of the ingredients.
    spells.back().MutableData()->MutableCraft().push_back(ViaSpell(0));
    spells.back().MutableData()->MutableCraft().push_back(Pickup(PickupType::Lighting));

    EXPECT_EQ(Pickup(PickupType::Fire).GetBasicElements(config), std::vector<PickupType>{PickupType::Fire});
    EXPECT_EQ(ViaSpell(0).GetBasicElements(config),
              (std::vector<PickupType>{PickupType::Water, PickupType::Fire}));
    EXPECT_EQ(ViaSpell(1).GetBasicElements(config),
              (std::vector<PickupType>{PickupType::Water, PickupType::Fire, PickupType::Lighting}));
    EXPECT_TRUE(SpellCraft().GetBasicElements(config).empty()) << "no ingredient set: none";
    // Storm points back to a spell that exists and does not lead to itself, so the check finds
    // nothing to refuse.
    EXPECT_TRUE(config->Problems().empty());

    try {
        // The configuration has no start spells at all. Asking for one throws and does not return
        // an empty spell.
        config->GetStartSpell(PickupType::Fire);
        ADD_FAILURE() << "no start spell of fire";
    } catch (const std::runtime_error& e) {
        // Compared byte for byte, so this source file must keep its UTF-8 encoding. The message
        // ends with the name of the element.
        EXPECT_STREQ(e.what(), "базовый спелл для пикапа Fire");
    }
}

TEST_F(SpellCollectorTest, LoopsAndIndicesPastTheListAreRefusedAtLoadNamingTheAsset) {
    // Spells written as the designer would, loaded through the asset system.
    const std::string spell = R"({"name": "S", "_mainType": "Water", "_isInfinityAmmo": true, "_spellData":
        {"$type": "SimpleSpellData", "_weaponBasePrefab": "Prefabs/Spells/CasterStaff",
         "_stats": {"_cubicDistance": [10, 10]}, "_craft": CRAFT}})";
    auto with = [&](const std::string& craft) {
        std::string s = spell;
        // The search minds upper and lower case, so it finds the CRAFT mark and not the field name
        // _craft. 5 is the length of the mark.
        s.replace(s.find("CRAFT"), 5, craft);
        return s;
    };
    struct Case {
        const char* what;
        std::string spells;
        std::string pointer, problem;
    } cases[] = {
        {"a spell crafted from itself through another",
         with(R"([{"_mode": {"$type": "CraftViaSpell", "SpellIndex": 1}}])") + "," +
             with(R"([{"_mode": {"$type": "CraftViaSpell", "SpellIndex": 0}}])"),
         "/_spells/0/_spellData/_craft", "spell 0 is crafted from itself (0 -> 1 -> 0)"},
        {"an index past the list", with(R"([{"_mode": {"$type": "CraftViaSpell", "SpellIndex": 2}}])"),
         "/_spells/0/_spellData/_craft/0/_mode/SpellIndex",
         "spell index 2 is outside the 1 spells of the list"},
        {"a negative firing box", Replaced(with("[]"), "[10, 10]", "[-1, 10]"),
         "/_spells/0/_spellData/_stats/_cubicDistance", "the firing box must not have a negative size"},
    };
    const auto root = dataDir / "res";
    int n = 0;
    // The first case has two spells that each name the other, so the walk goes 0, 1 and back to 0.
    // The second has a single spell, so 0 is the only valid index and 2 is past the end. The third
    // leaves the crafting empty and spoils the weapon's firing box only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Spells0, Spells1 and Spells2: a name of its own for each case, so none meets what an
        // earlier load left behind.
        const std::string name = "Configs/Spells" + std::to_string(n++);
        std::filesystem::create_directories(root / "Configs");
        std::ofstream(root / (name + ".json"))
            << R"({"$type": "SpellsConfig", "_startSpells": [], "_spells": [)" << c.spells << "]}";
        // The shipped assets stay as the second root because the spells refer to the staff prefab
        // there.
        Resources::SetRoots({root.string(), std::string(SS_ASSETS_DIR) + "/Resources"});
        try {
            Resources::LoadChecked(name);
            ADD_FAILURE() << "loaded";
        } catch (const AssetError& e) {
            EXPECT_NE(e.File().find(name), std::string::npos) << e.File();
            // The pointer is compared whole, as it must lead the designer to the exact place. A
            // loop is reported at the crafting list, a bad index at the index itself.
            EXPECT_EQ(e.Pointer(), c.pointer);
            EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.Problem();
        }
    }
}

TEST_F(SpellCollectorTest, FirstPickupEquipsItsStartSpellAndEmptyAmmoFallsToTheNextElement) {
    SpellsConfig* config = Config();
    // One shot of water and two of fire, three in all. The hit points checked at the end rest on
    // this sum.
    config->MutableStartSpells().push_back(Spell("Splash", PickupType::Water, 1));
    config->MutableStartSpells().push_back(Spell("Spark", PickupType::Fire, 2));

    SceneObject* go = SceneObject::Create("Mage");
    // The collector must have its configuration and its owner before it starts.
    go->SetActive(false);
    auto* own = go->AddComponent<Damageable>();
    own->SetTeamField(Team::Enemy);
    auto* collector = go->AddComponent<SpellCollector>();
    collector->SetConfig(config);
    collector->SetDamageable(own);
    go->SetActive(true);
    SceneObject* target = SceneObject::Create("Target");
    target->SetActive(false);
    // 6 m ahead, well within the 30 that Spell sets as the distance.
    target->GetTransform()->SetPosition({0, 0, 6});
    target->AddComponent<Rigidbody>()->SetIsKinematic(true);
    target->AddComponent<CapsuleCollider>()->SetCenter({0, 0.9f, 0});
    auto* d = target->AddComponent<Damageable>();
    d->SetTeamField(Team::Player);
    d->SetMAXHp(10);
    target->SetActive(true);

    std::vector<std::string> changes;
    std::vector<PickupType> removed;
    // Keeps the names in order, with "none" for a change to no weapon, so a short moment without a
    // weapon between two spells would show in the list.
    collector->OnWeaponChange.Add(Delegate<void(WeaponBase*)>::FromCallable([&](WeaponBase* w) {
        changes.push_back(w && w->AttachedSpell() ? w->AttachedSpell()->Name() : "none");
    }));
    collector->OnRemovePickup.Add(
        Delegate<void(PickupType)>::FromCallable([&](PickupType t) { removed.push_back(t); }));

    collector->TakePickup(PickupType::Water);
    ASSERT_NE(collector->SelectedWeaponBase(), nullptr);
    EXPECT_EQ(collector->SelectedWeaponBase()->AttachedSpell()->Name(), "Splash");
    // A second element is collected but does not replace the weapon in hand.
    collector->TakePickup(PickupType::Fire);
    EXPECT_EQ(collector->SelectedWeaponBase()->AttachedSpell()->Name(), "Splash")
        << "the first element leads";
    EXPECT_EQ(collector->LocalTear(), 2);
    // Forgets the changes made by the pickups, so the list compared below holds only what the
    // firing caused.
    changes.clear();

    collector->StartUse();
    // Long enough for the water shot and the change of weapon, but too short for the fire spell,
    // with 0.2 s between its shots, to be used up.
    Seconds(0.35f);  // one shot: the water spell's only bullet
    ASSERT_NE(collector->SelectedWeaponBase(), nullptr);
    EXPECT_EQ(collector->SelectedWeaponBase()->AttachedSpell()->Name(), "Spark");
    EXPECT_EQ(changes, std::vector<std::string>{"Spark"}) << "silent removal: no change to none";
    // The element goes together with its weapon, so only Fire is left to choose from.
    EXPECT_EQ(removed, std::vector<PickupType>{PickupType::Water});
    EXPECT_EQ(collector->Spells(), std::vector<PickupType>{PickupType::Fire});
    EXPECT_TRUE(collector->SelectedWeaponBase()->IsShot()) << "still firing: the next weapon fires at once";

    // The last element's weapon runs dry: removed out loud, nothing left to equip.
    Seconds(0.6f);
    EXPECT_EQ(collector->SelectedWeaponBase(), nullptr);
    EXPECT_EQ(changes.back(), "none");
    EXPECT_TRUE(collector->Spells().empty());
    // Shots already fired fly on after the weapon is gone. This gives the last of them time to
    // cover the 6 m.
    Seconds(2.5f);
    // One water orb and two fire orbs at one point each: 10 - 3 = 7.
    EXPECT_EQ(d->HP(), 7) << "three orbs landed";
}
