/*
 * Drives a level from segment to segment through events instead of direct calls. Each LevelSegment
 * listens to its enemies and shrinks a list of those still in play; when that list empties it
 * raises SegmentDone once. SegmentLevelLogic answers by winning the level or, after a delay, by
 * making the next segment current, initialising it and sending the player along its path; the
 * arrival event then turns that segment's enemies on. A segment must therefore be initialised
 * before its logic is started, and Init may be repeated because it first drops its old
 * subscriptions. WolfKiller is separate and only keeps a displayed count.
 */
#include "game/gameplay/level/SegmentLevelLogic.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/combat/Enemy.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/entities/SuctionPropsSpawner.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/movement/PathProviders.h"
#include "game/persistence/VariableTracker.h"

namespace game {

namespace {
// Gives log lines a name even for a null component or one without a scene object; both come out as
// "?".
std::string NameOf(const engine::Component* c) {
    return c && c->GetSceneObject() ? c->GetSceneObject()->Name() : std::string("?");
}
}  // namespace

// --- LevelSegment ----------------------------------------------------------------------------------
void LevelSegment::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::_path>("_path");
    b.Field<&Self::_nextSegments>("_nextSegments");
    b.Field<&Self::_enemiesContainer>("_enemiesContainer");
    b.Field<&Self::_suctionPropsSpawner>("_suctionPropsSpawner");
}

game::SuctionPropsSpawner* LevelSegment::SuctionPropsSpawner() const {
    return _suctionPropsSpawner.Get();
}

std::string LevelSegment::Problems(const LevelSegment* previous) const {
    std::string out;
    // Joins the findings with "; " and puts no separator before the first. A segment with neither
    // enemies nor a path gives "it holds no enemy, so it can never be done; it has no path".
    auto add = [&out](const std::string& p) { out += (out.empty() ? "" : "; ") + p; };
    std::vector<Enemy*> enemies;
    if (engine::Transform* c = _enemiesContainer.Get()) c->GetSceneObject()->GetComponentsInChildren(enemies);
    if (enemies.empty()) add("it holds no enemy, so it can never be done");
    IPathProvider* path = _path.Get();
    if (!path) {
        add("it has no path");
    } else {
        if (path->FullPath().empty()) add("its path has no points");
        // The first segment is checked with a null previous, which skips this comparison.
        if (previous && previous->_path.Get() == path)
            add("its path is the same object as the previous segment's, so the player would not travel");
    }
    return out;
}

void LevelSegment::Sleep() {
    // Once Init has run, the enemies belong to a running segment and must not be put away again.
    if (_initialised) return;
    std::vector<Enemy*> found;
    if (engine::Transform* c = _enemiesContainer.Get()) c->GetSceneObject()->GetComponentsInChildren(found);
    for (Enemy* e : found) e->Sleep();
}

void LevelSegment::Init() {
    // Handlers from an earlier Init go first; an enemy found again below would otherwise report
    // each death twice and raise the kill count by two.
    for (const engine::Ref<Enemy>& e : _segmentEnemies)
        if (Enemy* enemy = e.Get()) {
            enemy->Dead.Remove(this, &LevelSegment::OnEnemyDead);
            enemy->DestroyEnemy.Remove(this, &LevelSegment::OnDestroyEnemy);
        }
    _segmentEnemies.clear();
    _living.clear();
    _done = false;
    std::vector<Enemy*> found;
    if (engine::Transform* c = _enemiesContainer.Get()) c->GetSceneObject()->GetComponentsInChildren(found);
    _segmentEnemies.reserve(found.size());
    _living.reserve(found.size());
    for (Enemy* e : found) {
        _segmentEnemies.emplace_back(e);
        _living.emplace_back(e);
        e->Init();
        e->Dead.Add(this, &LevelSegment::OnEnemyDead);
        e->DestroyEnemy.Add(this, &LevelSegment::OnDestroyEnemy);
    }
    _enemyAlive = static_cast<int>(_living.size());
    if (game::SuctionPropsSpawner* s = _suctionPropsSpawner.Get()) s->Init();
    // Drops the StartGame subscription of an earlier Init, so a repeated Init leaves just one.
    _dispose.Dispose();
    _dispose.Add(EventManager::Add(GameStatesEM::StartGame, this, &LevelSegment::StartSegmentLogic));
    _initialised = true;
}

// Reached from the StartGame event as well as from SegmentLevelLogic when the player arrives, so
// one segment can get the call more than once. Refs to enemies that no longer exist are skipped.
void LevelSegment::StartSegmentLogic() {
    for (const engine::Ref<Enemy>& e : _segmentEnemies)
        if (Enemy* enemy = e.Get()) enemy->TurnOnLogic();
}

// With two enemies living, the first death leaves 1 and returns; the second leaves 0 and raises
// SegmentDone. If a dead enemy is destroyed later, its second call finds nothing to erase. A null
// argument only sweeps out the empty refs.
void LevelSegment::Leave(const Enemy* enemy) {
    // An enemy leaves the count once, whichever way it left the field (died, taken by the gun,
    // fired, destroyed); an empty ref is one destroyed without telling anyone.
    std::erase_if(_living, [enemy](const engine::Ref<Enemy>& r) { return !r || r.Get() == enemy; });
    _enemyAlive = static_cast<int>(_living.size());
    if (_enemyAlive > 0 || _done) return;
    // Set before the event goes out, so a further Leave, even one made by a listener, cannot raise
    // SegmentDone again.
    _done = true;
    EventManager::Invoke(LevelEnum::SegmentDone);
    SS_LOG_INFO("SegmentDone");
}

// Catches enemies that vanished without raising either event; without this check their refs would
// hold the count above zero and the segment could not finish.
void LevelSegment::EachFrame() {
    if (_done || _living.empty()) return;
    for (const engine::Ref<Enemy>& r : _living)
        if (!r) {
            Leave(nullptr);
            // Leave has erased from the list being looped over, so the loop must not go on.
            // Nothing is missed, as that one call removes every empty ref.
            return;
        }
}

void LevelSegment::OnEnemyDead(Enemy* enemy) {
    // Counted before Leave, so listeners of SegmentDone already see the last kill included.
    ++SegmentLevelLogic::EnemyKills;
    Leave(enemy);
}

// Removes the enemy from the segment without adding a kill. The handlers and both list entries are
// gone before its scene object is destroyed, so nothing here still refers to it. An enemy that
// died earlier is already out of the living list, and only EnemyCount drops.
void LevelSegment::OnDestroyEnemy(Enemy* enemy) {
    if (!enemy) return;
    enemy->Dead.Remove(this, &LevelSegment::OnEnemyDead);
    enemy->DestroyEnemy.Remove(this, &LevelSegment::OnDestroyEnemy);
    std::erase_if(_segmentEnemies, [enemy](const engine::Ref<Enemy>& r) { return r.Get() == enemy; });
    Leave(enemy);
    engine::Object::Destroy(enemy->GetSceneObject());
}

void LevelSegment::WhenDestroyed() {
    _dispose.Dispose();
    // Enemies may outlive the segment, and their events must not keep handlers that point at it.
    for (const engine::Ref<Enemy>& e : _segmentEnemies)
        if (Enemy* enemy = e.Get()) {
            enemy->Dead.Remove(this, &LevelSegment::OnEnemyDead);
            enemy->DestroyEnemy.Remove(this, &LevelSegment::OnDestroyEnemy);
        }
    _segmentEnemies.clear();
    _living.clear();
}

// --- SegmentLevelLogic -----------------------------------------------------------------------------
void SegmentLevelLogic::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::_startSegment>("_startSegment");
    b.Field<&Self::_playerController>("_playerController");
}

// Having no current segment counts as being at the last one. Only the length of the list is looked
// at, not whether its entries are set.
bool SegmentLevelLogic::IsLastSegment() const {
    LevelSegment* s = _currentSegment.Get();
    return !s || s->NextSegments().empty();
}

int SegmentLevelLogic::SegmentCount() const {
    int n = 0;
    std::vector<const LevelSegment*> seen;
    for (const LevelSegment* s = _startSegment.Get(); s;
         s = s->NextSegments().empty() ? nullptr : s->NextSegments()[0].Get()) {
        // The chain A, B, C gives 3; A, B, back to A gives 2, as the walk stops at the first
        // repeat instead of running forever.
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) break;  // a loop of segments
        seen.push_back(s);
        ++n;
    }
    return n;
}

// Only logs what it finds; the level goes on to start either way. Passing the previous segment
// along lets Problems spot two neighbours sharing one path object.
void SegmentLevelLogic::ReportDataProblems() const {
    const std::string level = NameOf(this);
    std::vector<const LevelSegment*> seen;
    const LevelSegment* previous = nullptr;
    for (const LevelSegment* s = _startSegment.Get(); s;
         s = s->NextSegments().empty() ? nullptr : s->NextSegments()[0].Get()) {
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) {
            SS_LOG_ERROR("level '{}': segment '{}' comes again after itself; the run would never end", level,
                         NameOf(s));
            break;
        }
        seen.push_back(s);
        if (std::string p = s->Problems(previous); !p.empty())
            SS_LOG_ERROR("level '{}', segment '{}': {}", level, NameOf(s), p);
        previous = s;
    }
}

void SegmentLevelLogic::WhenCreated() {
    _instance = this;
    // The counter is static and outlives a level, so each new level has to zero it.
    EnemyKills = 0;
}

// The rest waits for the first frame: at creation the level's children are not active yet, so its
// enemies, spawn points and paths could not be found.
void SegmentLevelLogic::AtFirstFrame() {
    if (!_startSegment) {
        SS_LOG_ERROR("level '{}': no start segment is set, the level cannot run", NameOf(this));
        // Leaves before anything is subscribed, so a level without a start segment reacts to no
        // events at all.
        return;
    }
    ReportDataProblems();
    _currentSegment = _startSegment;
    // A level template cannot point into the game scene: without a reference, take the scene's player.
    if (!_playerController) _playerController = engine::FindFirst<PlayerController>();
    LevelSegment* start = _startSegment.Get();
    if (PlayerController* pc = _playerController.Get()) {
        IPathProvider* path = start->PathProvider();
        // A start segment without a path puts the player at the level's own position.
        pc->Init(path ? path->StartPosition() : GetTransform()->Position());
    } else {
        SS_LOG_ERROR("level '{}': no player controller found", NameOf(this));
    }
    // Enemies further on wait out of reach until their segment starts.
    std::vector<const LevelSegment*> seen;
    for (LevelSegment* s = start; s; s = s->NextSegments().empty() ? nullptr : s->NextSegments()[0].Get()) {
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) break;
        seen.push_back(s);
        // The start segment is left out because it is initialised right below.
        if (s != start) s->Sleep();
    }
    start->Init();
    _disposal.Add(EventManager::Add(LevelEnum::SegmentDone, this, &SegmentLevelLogic::NextStage));
    _disposal.Add(
        EventManager::Add(LevelEnum::EndPlayerItems, this, &SegmentLevelLogic::CheckSpawnAdditionalItems));
    _disposal.Add(
        EventManager::Add(LevelEnum::EndItemsInSegment, this, &SegmentLevelLogic::CheckSpawnAdditionalItems));
    _disposal.Add(
        EventManager::Add(PlayerEnum::ReachDestination, this, &SegmentLevelLogic::StartSegmentLogic));
    // A game started in the frame the level was built has passed the start segment by.
    if (GameStateHandler* state = GameStateHandler::Instance(); state && state->IsStarted())
        start->StartSegmentLogic();
}

void SegmentLevelLogic::WhenDestroyed() {
    // A newer level may have registered itself before this one is destroyed; its entry must stay.
    if (_instance.Get() == this) _instance.Reset();
    _disposal.Dispose();
}

// Runs on SegmentDone. The delay applies only between segments; after the last one Win is raised
// at once.
void SegmentLevelLogic::NextStage() {
    if (!IsLastSegment())
        InvokeAtTime(kTransitionDelay, [this] { StartStageTransition(); });
    else
        EventManager::Invoke(MainEnumEvent::Win);
}

void SegmentLevelLogic::StartStageTransition() {
    LevelSegment* current = _currentSegment.Get();
    LevelSegment* next =
        current && !current->NextSegments().empty() ? current->NextSegments()[0].Get() : nullptr;
    // Switched before the player sets off, because the arrival handler starts whichever segment is
    // current by then.
    _currentSegment = next;
    if (next) {
        // Init comes before the move, so the new segment already knows its enemies when the
        // arrival event turns them on.
        next->Init();
        if (PlayerController* pc = _playerController.Get()) pc->MoveBy(next->PathProvider());
    } else {
        SS_LOG_INFO("Next segment in null");
    }
    EventManager::Invoke(LevelEnum::SetNextStage);
}

void SegmentLevelLogic::CheckSpawnAdditionalItems() {
    // Item events can still arrive while the level is being torn down, and nothing should be
    // spawned into it then.
    if (IsDestroyRequested() || GetSceneObject()->IsDestroyRequested()) return;
    LevelSegment* s = _currentSegment.Get();
    game::SuctionPropsSpawner* spawner = s ? s->SuctionPropsSpawner() : nullptr;
    // Both item events lead here, so the floor is checked again: a gun that runs empty while items
    // still lie in the segment causes no refill.
    if (spawner && !spawner->HasItems()) spawner->SpawnAdditionalItems();
}

void SegmentLevelLogic::StartSegmentLogic() {
    if (LevelSegment* s = _currentSegment.Get()) s->StartSegmentLogic();
}

// --- WolfKiller ------------------------------------------------------------------------------------
void WolfKiller::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::_KillBar>("_KillBar");
    b.Field<&Self::_wolfsKills>("_wolfsKills");
}

void WolfKiller::AtFirstFrame() {
    if (engine::Text* t = _KillBar.Get()) t->SetText(std::to_string(_wolfsKills));
    VariableTracker::UpdateValue("wolfs kills", 0);
}

// Counts even when no text is assigned. From 0, the first call shows "1" and stores 1 under the
// tracked name.
void WolfKiller::KillWolf() {
    ++_wolfsKills;
    if (engine::Text* t = _KillBar.Get()) t->SetText(std::to_string(_wolfsKills));
    VariableTracker::UpdateValue("wolfs kills", _wolfsKills);
}

}  // namespace game
