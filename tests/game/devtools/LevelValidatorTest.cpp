// The level validator against levels broken one limit at a time: each break is reported, naming
// the segment and the object; the unbroken level passes. Real physics, real nav mesh baking, the
// game's own enemy and player templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "game/GameTypes.h"
#include "game/devtools/LevelValidator.h"
#include "game/flow/LevelData.h"
#include "game/flow/LevelManager.h"
#include "tests/support/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

// Two segments on one floor: the player starts at the origin and glides to (0, 0, 10).
const char* kLevel = R"({"$prefab": {"name": "Base", "id": 1, "components": [
  {"$type": "SegmentLevelLogic", "_startSegment": {"$ref": 11}}],
 "children": [
  {"name": "Ground", "layer": 3, "position": [0, -0.5, 15], "scale": [20, 1, 50], "components": [
    {"$type": "MeshFilter", "_mesh": "Meshes/Cube"}, {"$type": "MeshRenderer", "_materials": ["Materials/Ground"]},
    {"$type": "BoxCollider"}]},
  {"name": "Path1", "components": [{"$type": "PositionsProvider", "id": 21, "_targetPositions": [[0, 0, 0]]}]},
  {"name": "Path2", "components": [
    {"$type": "PositionsProvider", "id": 23, "_targetPositions": [[0, 0, 0], [1, 0, 5], [1, 0, 10]]},
    {"$type": "SmoothPathRouter", "id": 22, "_provider": {"$ref": 23}}]},
  {"name": "Segment1", "components": [{"$type": "LevelSegment", "id": 11, "_path": {"$ref": 21},
     "_nextSegments": [{"$ref": 12}], "_enemiesContainer": {"$ref": 31}, "_suctionPropsSpawner": {"$ref": 41}}],
   "children": [
    {"name": "Enemies", "transformId": 31, "components": [], "children": [
      {"prefab": "Prefabs/Enemies/Brawler", "name": "Brawler", "position": [0, 0, 12], "rotation": [0, 180, 0]}]},
    {"name": "Props", "components": [{"$type": "SuctionPropsSpawner", "id": 41, "_itemsParent": {"$ref": 42},
       "_spawnPointsContentForSmallEntity": {"$ref": 43}, "_spawnPointsContentForBigEntity": {"$ref": 44},
       "_spawnAdditionalItemsArea": {"$ref": 45}}],
     "children": [
      {"name": "Items", "transformId": 42, "components": []},
      {"name": "SmallPoints", "transformId": 43, "components": [], "children": [
        {"name": "Small0", "position": [1, 0.3, 4], "components": [{"$type": "SpawnPoint"}]}]},
      {"name": "BigPoints", "transformId": 44, "components": []},
      {"name": "RefillArea", "layer": 13, "position": [0, 2.5, 5],
       "components": [{"$type": "BoxCollider", "id": 45, "_isTrigger": true, "_size": [4, 1, 3]}]}]}]},
  {"name": "Segment2", "components": [{"$type": "LevelSegment", "id": 12, "_path": {"$ref": 22},
     "_nextSegments": [], "_enemiesContainer": {"$ref": 32}, "_suctionPropsSpawner": {"$ref": 51}}],
   "children": [
    {"name": "Enemies", "transformId": 32, "components": [], "children": [
      {"prefab": "Prefabs/Enemies/Runner", "name": "Runner", "position": [2, 0, 24], "rotation": [0, 180, 0]}]},
    {"name": "Props", "components": [{"$type": "SuctionPropsSpawner", "id": 51, "_itemsParent": {"$ref": 52},
       "_spawnPointsContentForSmallEntity": {"$ref": 53}, "_spawnPointsContentForBigEntity": {"$ref": 54},
       "_spawnAdditionalItemsArea": {"$ref": 55}}],
     "children": [
      {"name": "Items", "transformId": 52, "components": []},
      {"name": "SmallPoints", "transformId": 53, "components": [], "children": [
        {"name": "Small0", "position": [-1, 0.3, 14], "components": [{"$type": "SpawnPoint"}]}]},
      {"name": "BigPoints", "transformId": 54, "components": []},
      {"name": "RefillArea", "layer": 13, "position": [0, 2.5, 15],
       "components": [{"$type": "BoxCollider", "id": 55, "_isTrigger": true, "_size": [4, 1, 3]}]}]}]}]}})";

// JSON pointers into the level above.
const std::string kSeg1 = "/$prefab/children/3";
// The numbers are places in the root's "children" array of kLevel: Ground is 0, Path1 1, Path2 2,
// Segment1 3 and Segment2 4. A new child put before these shifts every pointer after it, so the
// cases below append their extra objects at the end.
const std::string kSeg2 = "/$prefab/children/4";
// Component 0 of Path2 is the PositionsProvider with id 23. Segment2 names the router (id 22),
// which takes its points from that provider, so changing this array changes the segment's path
// while the references stay whole.
const std::string kPath2Points = "/$prefab/children/2/components/0/_targetPositions";

// A box on layer 12, `w` wide along x and `d` deep along z, centred on (x, z). The floor's top is
// at y = 0 (centre -0.5, height 1), so a height of 1.2 around y = 0.6 makes the wall stand on it.
Json Wall(float x, float z, float w, float d) {
    Json wall = Json::parse(R"({"name": "Wall", "layer": 12, "components": [{"$type": "BoxCollider"}]})");
    wall["position"] = {x, 0.6, z};
    wall["scale"] = {w, 1.2, d};
    return wall;
}

// Each test writes its level as JSON below tempDir/Resources and loads it back by resource path,
// so a broken level goes through the same loading as a shipped one. The player template is held
// twice: loaded, for the tests that break the level, and as JSON, for the test that breaks the
// player.
class LevelValidatorTest : public testsupport::GameFixture {
  protected:
    LevelValidatorTest() : GameFixture("validator") {}
    void SetUp() override {
        GameFixture::SetUp();
        engine::SceneLoader::CreateScene("Test");
        player = engine::Resources::Load<engine::SceneObject>(game::LevelValidator::kPlayerTemplate);
        // A fatal failure in SetUp keeps the test body from running, so the tests use `player`
        // without checking it again.
        ASSERT_NE(player, nullptr);
        // Read straight from the assets folder, as a text that can be edited and written out under
        // another name; the loaded template stays as it is.
        std::ifstream in(std::string(SS_ASSETS_DIR) + "/Resources/" + game::LevelValidator::kPlayerTemplate +
                         ".json");
        playerJson = Json::parse(in);
    }

    // `path` is a resource path without its extension: "Broken/Base" ends up in
    // tempDir/Resources/Broken/Base.json. The stream is a temporary, closed at the end of its
    // statement, so the file is complete when the loader opens it.
    void Write(const std::string& path, const Json& j) {
        const fs::path f = tempDir / "Resources" / (path + ".json");
        fs::create_directories(f.parent_path());
        std::ofstream(f) << j.dump(1);
    }
    // Checks the level as `name`, with the given player template.
    game::LevelCheck Check(const std::string& name, const Json& prefab, const engine::SceneObject* with) {
        // Both files must be there before the load below, since the level data names the prefab by
        // path: "Base" gives Broken/BasePrefab and Broken/Base. Give each check within a test its
        // own name, because loading a path again can hand back the object already loaded for it.
        Write("Broken/" + name + "Prefab", prefab);
        Write("Broken/" + name, Json{{"$type", "PrefabLevelData"}, {"Prefab", "Broken/" + name + "Prefab"}});
        // A level naming a missing asset may not load at all; the check still says why.
        auto* data = engine::Resources::Load<game::LevelDataBase>("Broken/" + name);
        return game::LevelValidator::Check(data, "Broken/" + name, with);
    }
    // One problem a line. The tests search this text for a part of a message, and the line breaks
    // keep a match from running over from one problem into the next.
    static std::string Joined(const game::LevelCheck& c) {
        std::ostringstream s;
        for (const std::string& p : c.problems) s << p << "\n";
        return s.str();
    }

    const engine::SceneObject* player = nullptr;
    Json playerJson;
};

TEST_F(LevelValidatorTest, UnbrokenLevelPasses) {
    // This is the control for the cases below: if the plain level had problems of its own, a
    // broken one failing the check would prove little.
    const game::LevelCheck c = Check("Base", Json::parse(kLevel), player);
    EXPECT_TRUE(c.Ok()) << Joined(c);
    // The level number is the caller's, and the name is the last part of the path: the check was
    // given "Broken/Base".
    EXPECT_EQ(c.Line(3), "level 3 (Base): ok");
}

// Each case breaks one limit of the level; the report must name the place and the fault.
TEST_F(LevelValidatorTest, EachBrokenLimitIsNamed) {
    // `breakIt` gets the whole level document to change in place. The lambdas capture nothing,
    // which lets them turn into plain function pointers; the JSON pointers they use are constants
    // of the file. `expected` need only be a part of the report.
    struct Case {
        const char* name;
        void (*breakIt)(Json&);
        const char* expected;
    };
    // The floor is 20 by 50 around (0, 15), so it covers x from -10 to 10 and z from -10 to 40.
    // The cases that leave the mesh use places well outside this, such as x = 30 for the end of
    // the path.
    const Case cases[] = {
        {"NoEnemy", [](Json& j) { j[Json::json_pointer(kSeg2 + "/children/0/children")] = Json::array(); },
         "Segment2: it holds no enemy"},
        {"SamePath", [](Json& j) { j[Json::json_pointer(kSeg2 + "/components/0/_path/$ref")] = 21; },
         "Segment2: its path is the same provider as the previous segment's"},
        {"PathWithoutPoints", [](Json& j) { j[Json::json_pointer(kPath2Points)] = Json::array(); },
         "Segment2: its path has no points"},
        {"PathEndOffMesh",
         [](Json& j) { j[Json::json_pointer(kPath2Points)] = Json::parse("[[0,0,0],[30,0,5],[30,0,10]]"); },
         "Segment2: its path ends off the navigation mesh"},
        {"SpawnPointOffMesh",
         [](Json& j) {
             // Segment1, then Props, SmallPoints and Small0. At x = 40 the point is 30 m past the
             // floor's edge.
             j[Json::json_pointer(kSeg1 + "/children/1/children/1/children/0/position")] =
                 Json::parse("[40, 0.3, 4]");
         },
         "Segment1: Props/SmallPoints/Small0 lies off the navigation mesh"},
        {"EnemyOffMesh",
         [](Json& j) {
             // Segment1, then Enemies and Brawler. The floor ends at z = 40, so z = 60 has no
             // ground under it.
             j[Json::json_pointer(kSeg1 + "/children/0/children/0/position")] = Json::parse("[0, 0, 60]");
         },
         "Segment1: Enemies/Brawler stands off the navigation mesh"},
        {"EnemyWalledIn",
         [](Json& j) {
             // Four walls close a ring around the Brawler at (0, 12). The front and back ones span
             // x from -2.5 to 2.5, the side ones z from 9.7 to 14.3, so they overlap at the
             // corners and leave no gap. Inside, 4.4 by 3.4 m of floor stays free: the enemy still
             // stands on the mesh and only its way out is cut.
             Json& kids = j["$prefab"]["children"];
             kids.push_back(Wall(0, 10, 5, 0.6));
             kids.push_back(Wall(0, 14, 5, 0.6));
             kids.push_back(Wall(-2.5, 12, 0.6, 4.6));
             kids.push_back(Wall(2.5, 12, 0.6, 4.6));
         },
         "Segment1: Enemies/Brawler cannot reach the player"},
        {"SearchTooShort",
         [](Json& j) {
             // "set" overrides fields of the enemy's prefab for this one object. The Runner stands
             // at z = 24 and the player stops at z = 10, so the way is at least 14 m against a
             // search of 3. The expected text ends before the length, which depends on the baked
             // mesh.
             j[Json::json_pointer(kSeg2 + "/children/0/children/0/set")] =
                 Json::parse(R"({"AIFollowPlayer": {"_searchDistance": 3}})");
         },
         "Segment2: Enemies/Runner searches 3.0 m but its way to the player is"},
        {"MissingAsset",
         [](Json& j) {
             // The first material of Ground's MeshRenderer.
             j[Json::json_pointer("/$prefab/children/0/components/1/_materials/0")] =
                 "Materials/NoSuchMaterial";
         },
         "names the asset 'Materials/NoSuchMaterial', which does not exist"},
        {"StrikeNotTrigger",
         [](Json& j) {
             // The box leaves out "_isTrigger" and so is solid. The trap hangs on the level's root
             // and not in a segment, which is why the expected text names no segment.
             j["$prefab"]["children"].push_back(
                 Json::parse(R"({"name": "Trap", "position": [3, 0.5, 6], "components": [
                 {"$type": "BoxCollider"}, {"$type": "DamageCollider"}]})"));
         },
         "Trap: its striking collider is not a trigger"},
        {"CasterBehindWall",
         [](Json& j) {
             // The Caster takes the Brawler's place at (0, 0, 12), and the wall at z = 6 stands
             // between it and the player at the origin. The wall is 6 m wide on a floor of 20, so
             // there is a way round it: sight is blocked, the path is not.
             Json& caster = j[Json::json_pointer(kSeg1 + "/children/0/children/0")];
             caster["prefab"] = "Prefabs/Enemies/Caster";
             caster["name"] = "Caster";
             Json wall = Wall(0, 6, 6, 0.6);
             // Centre and height change together: 3.0 around 1.5 stands from 0 to 3, while the new
             // height around the old centre of 0.6 would sink the wall to -0.9.
             wall["position"][1] = 1.5;
             wall["scale"][1] = 3.0;
             j["$prefab"]["children"].push_back(wall);
         },
         "Segment1: Enemies/Caster cannot see the player from (0.0, 0.0, 12.0): 'Wall' is in the way"},
    };
    for (const Case& c : cases) {
        // Parsed anew for each case, so the breaks do not add up.
        Json level = Json::parse(kLevel);
        c.breakIt(level);
        const game::LevelCheck check = Check(c.name, level, player);
        // One break may cause further problems, so the expected one is looked for among all that
        // were reported.
        EXPECT_NE(Joined(check).find(c.expected), std::string::npos)
            << c.name << ": expected \"" << c.expected << "\" in:\n"
            << Joined(check);
        EXPECT_FALSE(check.Ok()) << c.name;
    }
}

// The player's own wiring: the save zone must be a trigger and the aim ray must pass the trigger
// layers (the refill areas sit on one).
TEST_F(LevelValidatorTest, PlayerWiringIsNamed) {
    // `value` is JSON because one case sets a bool and the other a number.
    struct Case {
        const char* name;
        const char* component;
        const char* field;
        Json value;
        const char* expected;
    };
    // The mask has one bit for each layer. 5001 lacks bit 13, the layer of the RefillArea objects
    // in kLevel; adding it (8192) gives 13193.
    const Case cases[] = {
        {"SaveZoneSolid", "SphereCollider", "_isTrigger", false,
         "player Body/SaveZone: the save zone is not a trigger"},
        {"AimSeesTriggers", "PlayerController", "_collisionLayerMask", 5001 | (1 << 13),
         "the aim ray's mask takes in the trigger layer 'Trigger'"},
    };
    for (const Case& c : cases) {
        Json p = playerJson;
        bool changed = false;
        // The first component of that type whose object is the save zone (for the collider) or any.
        std::function<void(Json&)> walk = [&](Json& o) {
            for (Json& comp : o["components"])
                if (!changed && comp.value("$type", "") == c.component &&
                    (std::string(c.component) != "SphereCollider" || o.value("name", "") == "SaveZone")) {
                    comp[c.field] = c.value;
                    changed = true;
                }
            // An object's own components come before its children's, and `changed` ends the
            // editing at the first match, so a single component differs from the shipped player.
            if (o.contains("children"))
                for (Json& ch : o["children"]) walk(ch);
        };
        walk(p["$prefab"]);
        // If the template no longer has such a component, the test stops here instead of blaming
        // the validator for finding nothing in an unchanged player.
        ASSERT_TRUE(changed) << c.name;
        Write(std::string("Broken/Player") + c.name, p);
        const auto* broken =
            engine::Resources::Load<engine::SceneObject>(std::string("Broken/Player") + c.name);
        ASSERT_NE(broken, nullptr) << c.name;
        // The level is the unbroken one, so the problem can only come from the player passed
        // along.
        const game::LevelCheck check = Check(std::string("With") + c.name, Json::parse(kLevel), broken);
        EXPECT_NE(Joined(check).find(c.expected), std::string::npos)
            << c.name << ": expected \"" << c.expected << "\" in:\n"
            << Joined(check);
    }
}

// A shop item with a negative price fails the check, named by file and field.
TEST_F(LevelValidatorTest, ABrokenShopItemIsNamed) {
    // Besides the price the item is kept to the bare minimum. The file lies in the scratch
    // resources, next to nothing else this test wrote.
    Write("Shop/Broken", Json::parse(R"({"$type": "ShopItem", "Product": {"_price": {"$type": "CurrencyPrice",
                          "Currency": "Currencies/Coins", "Count": -5}}})"));
    std::ostringstream out;
    // Run is given no level and no path, so it has to come upon the broken item by itself.
    EXPECT_EQ(game::LevelValidator::Run(out), 1);
    // The place is written as a JSON pointer into the file, followed by the value found there.
    EXPECT_NE(out.str().find("Shop/Broken.json at /Product/_price/Count: Count is -5"), std::string::npos)
        << out.str();
}

}  // namespace
