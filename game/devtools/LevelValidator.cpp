/*
 * Checks the levels of LevelsConfig without playing them and reports the problems as text. Run
 * takes the levels one after another; for each, Check follows the asset references, tests the
 * template against the limits, then builds the level in a scene of its own and bakes its mesh. The
 * segments are walked from the start segment, so enemies, paths and spawn points are measured
 * against that mesh, and the colliders' wiring comes last. The helpers append to one shared list
 * of problems, and an empty list means the level passed. The baked mesh is global, so it must
 * exist before the segment checks and is cleared after them.
 */
#include "game/devtools/LevelValidator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/AIConfig.h"
#include "game/combat/AIFollowPlayer.h"
#include "game/combat/DamageCollider.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyAddons.h"
#include "game/flow/LevelData.h"
#include "game/flow/LevelLimits.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/entities/SuctionEntityBase.h"
#include "game/gameplay/entities/SuctionPropsSpawner.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/movement/PathProviders.h"

namespace game {

namespace {

using engine::Vector3;

// How far a point may be from the mesh to count as standing on it: an enemy starts walking
// from up to 1 m off (the walker's own snap); a prop's spawn point lies up to 0.8 m above it.
constexpr float kOnMeshVertical = 1.0f;
// Tighter than the vertical limit: a point beside the mesh's edge must not count as on it just
// because the 1 m search reaches the edge.
constexpr float kOnMeshHorizontal = 0.5f;
// A planned way must end this close to the player's stand point to count as reaching it.
constexpr float kReachTolerance = 1.0f;

// Distance on the ground plane, height left out: (0, 5, 0) and (3, 0, 4) are 5 m apart.
float Flat(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Climbs from the object to the root and puts each parent's name in front, so C under B under the
// root gives "B/C". The root's own name is left out; the root itself, or null, gives "?".
std::string PathName(const engine::SceneObject* o, const engine::SceneObject* root) {
    std::string out;
    for (; o && o != root; o = o->Parent()) out = o->Name() + (out.empty() ? "" : "/" + out);
    return out.empty() ? "?" : out;
}

std::string Fmt(Vector3 p) {
    char b[64];
    std::snprintf(b, sizeof b, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return b;
}

// Two tests: the mesh must be found within 1 m, and the point found may lie at most 0.5 m to the
// side. A point 0.8 m above the floor passes; one whose nearest mesh is 0.8 m sideways does not.
bool OnMesh(Vector3 p) {
    Vector3 hit;
    return engine::NavMesh::SamplePosition(p, hit, kOnMeshVertical) && Flat(hit, p) <= kOnMeshHorizontal;
}

// --- Asset references ----------------------------------------------------------------------
// A text naming an asset starts with a folder of the resources (bone paths of clips do not).
bool LooksLikeAssetPath(const std::string& s) {
    // "Enemies/Grunt" counts as an asset when a resource root has a folder "Enemies"; a text with
    // no slash, or with one at its start or end, does not.
    const size_t slash = s.find('/');
    if (slash == std::string::npos || slash == 0 || s.back() == '/') return false;
    // A space or any other sign outside this set makes it ordinary text, which is then not
    // checked.
    if (!std::all_of(s.begin(), s.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' ||
                   c == '.';
        }))
        return false;
    // With the error code, a folder that cannot be queried counts as absent instead of throwing.
    std::error_code ec;
    for (const std::string& root : engine::Resources::Roots())
        if (std::filesystem::is_directory(std::filesystem::path(root) / s.substr(0, slash), ec)) return true;
    return false;
}

// Every string of the asset's JSON that names an asset must resolve; JSON assets it names are
// followed in turn (prefabs of enemies, materials, backgrounds).
void CheckReferences(const std::string& path, std::set<std::string>& seen,
                     std::vector<std::string>& problems) {
    // Marks the asset before its contents are read, so assets that name each other end the
    // recursion and a shared one is walked once per level.
    if (!seen.insert(path).second) return;
    const std::string file = engine::Resources::FindFile(path);
    // Other kinds of file are leaves with nothing to follow. A path that finds no file gives an
    // empty name and ends here too.
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) return;
    std::string text;
    if (!engine::Resources::ReadTextFile(file, text)) return;
    // Parsed without exceptions: bad text comes back as a discarded value, which becomes a problem
    // instead of ending the check.
    engine::Json j = engine::Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        problems.push_back("asset '" + path + "' is not valid JSON");
        return;
    }
    // A std::function because the lambda calls itself. The pointer grows with each step down, so a
    // message can name the place, such as "/waves/0/prefab".
    std::function<void(const engine::Json&, const std::string&)> walk = [&](const engine::Json& v,
                                                                            const std::string& pointer) {
        if (v.is_object()) {
            // The values under "$type" and "name" are not taken as references, even if they
            // contain a slash.
            for (auto it = v.begin(); it != v.end(); ++it)
                if (it.key() != "$type" && it.key() != "name") walk(it.value(), pointer + "/" + it.key());
        } else if (v.is_array()) {
            for (size_t i = 0; i < v.size(); ++i) walk(v[i], pointer + "/" + std::to_string(i));
        } else if (v.is_string() && LooksLikeAssetPath(v.get<std::string>())) {
            const std::string ref = v.get<std::string>();
            // A missing asset is never entered in seen, so each place that names it gets its own
            // message.
            if (engine::Resources::FindFile(ref).empty())
                problems.push_back("'" + path + "' " + pointer + " names the asset '" + ref +
                                   "', which does not exist");
            else
                CheckReferences(ref, seen, problems);
        }
    };
    walk(j, "");
}

// --- Wiring --------------------------------------------------------------------------------
// Striking colliders (an enemy's strike, or any damage collider without a body of its own) and
// save zones only ever meet the other side as triggers: two kinematic or static colliders never
// report a solid contact. Damage colliders on bodies that fly (thrown props, ragdoll bones) are
// solid on purpose.
void CheckWiring(const engine::SceneObject* root, const std::string& owner,
                 std::vector<std::string>& problems) {
    std::vector<DamageCollider*> strikes;
    root->GetComponentsInChildren(strikes, true);
    std::vector<Enemy*> enemies;
    root->GetComponentsInChildren(enemies, true);
    for (DamageCollider* d : strikes) {
        // An enemy's strike must be a trigger even when it has a body; for other damage colliders
        // a body excuses a solid collider.
        const bool enemyStrike = std::any_of(enemies.begin(), enemies.end(),
                                             [d](const Enemy* e) { return e->StrikeCollider() == d; });
        std::vector<engine::Collider*> cols;
        // Only colliders on the damage collider's own object are looked at, not those of its
        // children.
        d->GetSceneObject()->GetComponents(cols);
        for (engine::Collider* c : cols) {
            if (!c->IsTrigger() && (enemyStrike || !c->AttachedRigidbody()))
                problems.push_back(owner + PathName(d->GetSceneObject(), root) +
                                   ": its striking collider is not a trigger, so it never hits");
        }
    }
    std::vector<PlayerSaveZone*> zones;
    root->GetComponentsInChildren(zones, true);
    for (PlayerSaveZone* z : zones) {
        std::vector<engine::Collider*> cols;
        z->GetSceneObject()->GetComponents(cols);
        // Reported separately, because the loop below finds nothing to complain about when there
        // are no colliders.
        if (cols.empty())
            problems.push_back(owner + PathName(z->GetSceneObject(), root) +
                               ": the save zone has no collider");
        for (engine::Collider* c : cols)
            if (!c->IsTrigger())
                problems.push_back(owner + PathName(z->GetSceneObject(), root) +
                                   ": the save zone is not a trigger");
    }
}

// Layers that hold only volumes: every collider on them is a trigger and none is a suction target.
int VolumeLayers(const std::vector<const engine::SceneObject*>& roots) {
    // One bit per layer, in two sets. With triggers on layers 3 and 5 and a solid collider on 5,
    // volume is 40 and solid is 32, so the result is 8: layer 3 only.
    int solid = 0, volume = 0;
    for (const engine::SceneObject* r : roots) {
        std::vector<engine::Collider*> cols;
        r->GetComponentsInChildren(cols, true);
        for (engine::Collider* c : cols) {
            const int bit = 1 << (c->GetSceneObject()->Layer() & 31);
            // A suction target's trigger counts as solid, since the player has to be able to aim
            // at it; its layer is thereby never reported.
            const bool target = c->GetSceneObject()->GetComponentInParent<SuctionEntityBase>() != nullptr;
            (c->IsTrigger() && !target ? volume : solid) |= bit;
        }
    }
    return volume & ~solid;
}

void CheckAimMask(const engine::SceneObject* player, const std::vector<const engine::SceneObject*>& roots,
                  std::vector<std::string>& problems) {
    std::vector<PlayerController*> controllers;
    player->GetComponentsInChildren(controllers, true);
    // The roots hold both player and level, so a layer used for volumes in one and for solid
    // things in the other is not a volume layer.
    const int volumes = VolumeLayers(roots);
    for (PlayerController* pc : controllers) {
        // The layers present in both masks are the wrong ones; each set bit gives a message of its
        // own with the layer's name.
        const int bad = pc->_collisionLayerMask & volumes;
        for (int l = 0; l < 32; ++l)
            if ((bad >> l) & 1)
                problems.push_back("player " + PathName(pc->GetSceneObject(), player) +
                                   ": the aim ray's mask takes in the trigger layer '" +
                                   engine::LayerMask::LayerToName(l) + "'");
    }
}

// --- Casters -------------------------------------------------------------------------------
// A caster casts from where it stops (its keep distance from the player, or where it stands when
// that is nearer): the player must stand inside its firing box there, and no wall or block may
// hide the player from its orb's flight.
void CheckCaster(const RangeAttackEnemy* caster, Vector3 at, Vector3 stand,
                 const std::function<void(const std::string&)>& add) {
    const AIConfig* config = AIConfig::Instance();
    const SpellDataBase* spell = config ? config->RangeEnemySpell().Data() : nullptr;
    // Without the spell's data there is no box to measure, so the remaining caster tests are
    // skipped.
    if (!spell || !spell->WeaponBasePrefab()) {
        add(" is a caster, but AIConfig's ranged enemies' spell has no weapon");
        return;
    }
    const float flat = Flat(at, stand);
    // Moves the caster along the straight line towards the player until the keep distance is left.
    // From 10 m away with a keep distance of 4 the factor is 0.4, so it casts from 4 m. A nearer
    // caster stays where it is, and the test for 0 guards the division.
    Vector3 from = at;
    if (flat > caster->KeepDistance() && flat > 0)
        from = stand + (at - stand) * (caster->KeepDistance() / flat);
    const engine::Vector2 box = spell->BaseStats().Distance();
    // The box is centred on the caster and aligned with the world's axes, x across and y along z.
    // A box of 8 x 6 reaches 4 m in x and 3 m in z, so a player 4 m away along z is outside.
    if (std::fabs(from.x - stand.x) > box.x * 0.5f || std::fabs(from.z - stand.z) > box.y * 0.5f) {
        char b[160];
        std::snprintf(b, sizeof b,
                      " casts from %s, outside the %.0f x %.0f m box around it that holds the player",
                      Fmt(from).c_str(), box.x, box.y);
        add(b);
    }
    // The level was built within this same check, so its positions are handed to the physics
    // before the cast relies on them.
    engine::Physics::SyncTransforms();
    const int walls = engine::LayerMask::GetMask({"Ground", "Obstacles"});
    engine::RaycastHit hit;
    // Both points are lifted from the ground, to 1.45 m for the orb and 1.2 m for the player, so
    // the line does not run along the floor. Triggers are ignored, as volumes do not hide the
    // player.
    const Vector3 orb = from + Vector3(0, 1.45f, 0), player = stand + Vector3(0, 1.2f, 0);
    if (engine::Physics::Linecast(orb, player, hit, walls, engine::QueryTriggerInteraction::Ignore))
        add(" cannot see the player from " + Fmt(from) + ": '" + hit.collider->GetSceneObject()->Name() +
            "' is in the way");
}

// --- Segments ------------------------------------------------------------------------------
void CheckSegment(const LevelSegment* seg, const LevelSegment* previous, const engine::SceneObject* root,
                  std::vector<std::string>& problems) {
    // Every message of this segment starts with its path below the level's root.
    const std::string name = PathName(seg->GetSceneObject(), root);
    auto add = [&](const std::string& p) { problems.push_back(name + ": " + p); };

    std::vector<Enemy*> enemies;
    if (engine::Transform* c = seg->_enemiesContainer.Get())
        c->GetSceneObject()->GetComponentsInChildren(enemies);
    else
        add("it has no enemies container");
    // Reported even when the container itself is missing, so such a segment gives two messages.
    if (enemies.empty()) add("it holds no enemy, so it can never be done");

    // The stand point is needed for the enemies' ways below. haveStand stays false without a path
    // or points, and then only the tests that need no stand point are made.
    IPathProvider* path = seg->PathProvider();
    Vector3 stand(0);
    bool haveStand = false;
    if (!path) {
        add("it has no path");
    } else {
        const std::vector<Vector3>& pts = path->FullPath();
        if (pts.empty()) add("its path has no points");
        // Compares the provider objects, not their points: two providers with equal points are not
        // caught here.
        if (previous && previous->PathProvider() == path)
            add("its path is the same provider as the previous segment's, so the player would not travel");
        if (!pts.empty()) {
            // The first segment's player stands at the path's start; later ones where it ends.
            stand = previous ? pts.back() : path->StartPosition();
            haveStand = true;
            if (!OnMesh(stand)) add("its path ends off the navigation mesh at " + Fmt(stand));
        }
    }

    for (Enemy* e : enemies) {
        const std::string en = PathName(e->GetSceneObject(), seg->GetSceneObject());
        std::vector<SuctionEntityBase*> entities;
        e->GetSceneObject()->GetComponents(entities);
        if (entities.size() > 1)
            add(en + " carries " + std::to_string(entities.size()) + " suction entities; one is used");
        const Vector3 p = e->GetTransform()->Position();
        // An enemy off the mesh has no start for a way, so this one problem stands for the tests
        // that would follow from it.
        if (!OnMesh(p)) {
            add(en + " stands off the navigation mesh at " + Fmt(p));
            continue;
        }
        if (!haveStand) continue;
        // A complete status alone is not enough: the last corner must also lie within 1 m of the
        // stand point on the ground plane, because a way may end at the nearest mesh instead.
        engine::NavMeshPath way;
        if (!engine::NavMesh::CalculatePath(p, stand, way) ||
            way.status != engine::NavMeshPathStatus::PathComplete || way.corners.empty() ||
            Flat(way.corners.back(), stand) > kReachTolerance) {
            add(en + " cannot reach the player on the navigation mesh");
            continue;
        }
        // The length of the walk around the corners, not the straight line. Corners (0, 0, 0), (3,
        // 0, 0) and (3, 0, 4) give 3 + 4 = 7 m, so a search distance of 6 is reported although the
        // player is 5 m away.
        float length = 0;
        for (size_t i = 1; i < way.corners.size(); ++i)
            length += glm::length(way.corners[i] - way.corners[i - 1]);
        const AIFollowPlayer* ai = e->GetSceneObject()->GetComponent<AIFollowPlayer>();
        if (!ai)
            add(en + " has no walker");
        else if (ai->SearchDistance() < length) {
            char b[160];
            std::snprintf(b, sizeof b, " searches %.1f m but its way to the player is %.1f m",
                          ai->SearchDistance(), length);
            add(en + b);
        }
        // A caster's problems begin with a space, since they are joined directly to the enemy's
        // name.
        if (const auto* ranged = e->GetSceneObject()->GetComponent<RangeAttackEnemy>())
            CheckCaster(ranged, p, stand, [&](const std::string& problem) { add(en + problem); });
    }

    // The remaining tests all read the spawner, so a segment without one ends here.
    const SuctionPropsSpawner* spawner = seg->SuctionPropsSpawner();
    if (!spawner) {
        add("it has no props spawner");
        return;
    }
    std::vector<SpawnPoint*> points;
    for (const engine::Ref<engine::Transform>* c :
         {&spawner->_spawnPointsContentForSmallEntity, &spawner->_spawnPointsContentForBigEntity})
        if (engine::Transform* t = c->Get()) t->GetSceneObject()->GetComponentsInChildren(points);
    if (points.empty()) add("its props spawner has no spawn point");
    for (SpawnPoint* sp : points)
        if (!OnMesh(sp->GetTransform()->Position()))
            add(PathName(sp->GetSceneObject(), seg->GetSceneObject()) + " lies off the navigation mesh at " +
                Fmt(sp->GetTransform()->Position()));
    if (!spawner->_spawnAdditionalItemsArea.Get()) add("its props spawner has no refill area");
}

}  // namespace

// One line for each level, such as "level 2 (Cave): first problem; second problem", or "ok" in
// place of the problems.
std::string LevelCheck::Line(int index) const {
    std::string out = "level " + std::to_string(index) + " (" + name + "): ";
    if (problems.empty()) return out + "ok";
    for (size_t i = 0; i < problems.size(); ++i) out += (i ? "; " : "") + problems[i];
    return out;
}

// Stops early where later steps have nothing to work on: no data, no prefab or a broken limit.
// Problems found up to then are kept. A null player is itself a problem, but the level is still
// built and checked.
LevelCheck LevelValidator::Check(LevelDataBase* data, const std::string& dataPath,
                                 const engine::SceneObject* player) {
    LevelCheck check;
    check.name = data ? data->Name() : dataPath;
    std::vector<std::string>& problems = check.problems;
    std::set<std::string> seen;
    // Runs before the test for null data, so a level that does not load also shows which of its
    // references are broken.
    CheckReferences(dataPath, seen, problems);
    auto* prefabLevel = dynamic_cast<PrefabLevelData*>(data);
    if (!data) {
        problems.push_back("the level data '" + dataPath + "' does not load");
        return check;
    }
    if (!prefabLevel) {
        problems.push_back("it is not a prefab level, which the game's level generator builds");
        return check;
    }
    const engine::SceneObject* prefab = prefabLevel->Prefab.Get();
    if (!prefab) {
        problems.push_back("its Prefab does not resolve");
        return check;
    }
    // What would stall the game is checked on the template: building such a level would stall
    // the check too.
    if (std::vector<std::string> limits = LevelLimits::Problems(prefab); !limits.empty()) {
        // The limits' own messages are taken over and the level is never instantiated.
        problems.insert(problems.end(), limits.begin(), limits.end());
        return check;
    }
    if (!player)
        problems.push_back(std::string("the player template '") + kPlayerTemplate + "' does not load");

    // Built alone into an empty scene, so the mesh is baked from this level's floor only.
    engine::SceneLoader::CreateScene("LevelCheck");
    engine::SceneObject* level = engine::Instantiate(prefab);
    // A failed bake does not end the check; the points measured later are then reported as off the
    // mesh too.
    if (!engine::NavMesh::BakeScene()) problems.push_back("its floor gives no navigation mesh");

    const SegmentLevelLogic* logic = level->GetComponent<SegmentLevelLogic>();
    if (!logic) {
        problems.push_back("it has no SegmentLevelLogic on its root");
    } else if (!logic->StartSegment()) {
        problems.push_back("its SegmentLevelLogic has no start segment");
    } else {
        std::vector<const LevelSegment*> chain;
        const LevelSegment* previous = nullptr;
        // Follows only the first entry of NextSegments, so segments reachable through other
        // entries are not checked.
        for (const LevelSegment* s = logic->StartSegment(); s;
             s = s->NextSegments().empty() ? nullptr : s->NextSegments()[0].Get()) {
            // A repeated segment must end this loop as well: in a chain A, B, A the walk would
            // otherwise go round forever.
            if (std::find(chain.begin(), chain.end(), s) != chain.end()) {
                problems.push_back(PathName(s->GetSceneObject(), level) +
                                   ": comes again after itself, the run would never end");
                break;
            }
            chain.push_back(s);
            CheckSegment(s, previous, level, problems);
            // The next segment needs this one to compare the path providers and to know that it is
            // not the first.
            previous = s;
        }
    }
    // Covers the whole level, including parts outside the chain of segments.
    CheckWiring(level, "", problems);
    if (player) {
        // The player is examined as a template and is not built, so the same one serves every
        // level.
        CheckWiring(player, "player ", problems);
        CheckAimMask(player, {player, level}, problems);
    }
    // Removed at once and its mesh cleared, so that nothing of this level is measured in the next
    // one's check.
    engine::Object::DestroyImmediate(level);
    engine::NavMesh::Clear();
    return check;
}

// Prints a line for each level and for each failure outside the levels, and returns 1 if anything
// failed, otherwise 0, ready to be used as an exit code.
int LevelValidator::Run(std::ostream& out) {
    const std::vector<std::string> configProblems = ObjectConfigBase::Problems();
    for (const std::string& p : configProblems) out << "config: " << p << "\n";
    LevelsConfig* config = LevelManager::Config();
    if (!config) {
        out << "validate-levels: the configuration 'Configs/LevelsConfig' does not load\n";
        return 1;
    }
    const engine::SceneObject* player = engine::Resources::Load<engine::SceneObject>(kPlayerTemplate);
    // Tutorials first, then main levels, numbered through: with 2 tutorials the first main level
    // is printed as level 2.
    std::vector<const LevelRef*> all;
    for (const LevelRef& r : config->Tutorial) all.push_back(&r);
    for (const LevelRef& r : config->Main) all.push_back(&r);
    if (config->Main.empty()) out << "validate-levels: LevelsConfig lists no main level\n";
    // An empty main list counts as one failure and each configuration problem as one more, so the
    // result can be 1 even if every listed level passes.
    int failed = (config->Main.empty() ? 1 : 0) + static_cast<int>(configProblems.size());
    for (size_t i = 0; i < all.size(); ++i) {
        LevelCheck c;
        try {
            c = Check(all[i]->Get(), all[i]->path, player);
            // An entry with an empty path has no file to ask about, so it keeps only the message
            // from Check.
            if (!all[i]->Get() && !all[i]->path.empty()) {
                // Say why it does not load (the file, the field and what is wrong).
                try {
                    engine::Resources::LoadChecked(all[i]->path);
                } catch (const engine::AssetError& e) {
                    c.problems.push_back(e.what());
                }
            }
        } catch (const std::exception& e) {
            // The exception left Check before its result was assigned, so the name is filled in
            // here. The loop then goes on with the next level.
            c.name = all[i]->path;
            c.problems.push_back(std::string("it cannot be built: ") + e.what());
        }
        if (c.name.empty()) c.name = all[i]->path;
        out << c.Line(static_cast<int>(i)) << "\n";
        if (!c.Ok()) ++failed;
    }
    // The economy's assets: a designer's bad value fails their load (naming file and field).
    for (const char* folder : {"Currencies", "Shop", "Skins/Classic", "Skins/Vivid"}) {
        // These assets are loaded only to see whether they pass; each one that fails adds a line
        // and a failure.
        for (const std::string& path : engine::Resources::List(folder)) {
            try {
                engine::Resources::LoadChecked(path);
            } catch (const engine::AssetError& e) {
                out << "validate-levels: " << e.what() << "\n";
                ++failed;
            }
        }
    }
    out.flush();
    return failed ? 1 : 0;
}

}  // namespace game
