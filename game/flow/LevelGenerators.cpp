/*
 * Builds and removes the objects of a level. The simple generator works inside Generate() and
 * CleanUp(), holding a single instance of the data's template. The runner generator does nothing
 * in those two calls: it subscribes to events when created, and its course is built, extended and
 * cleared by those events, from the data that Initialize() or the reflected fields supplied
 * beforehand. Its elements are kept in _objectsInGame in order of creation, which the update step
 * relies on to find the oldest and the newest.
 */
#include "game/flow/LevelGenerators.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Skybox.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/player/Player.h"

namespace game {

// Overwrites _level without destroying what it referred to, so OnCleanUp() has to run between two
// levels. A null template builds nothing and raises no error.
void SimpleLevelGenerator::OnGenerated(PrefabLevelData* data) {
    if (engine::SceneObject* tpl = data->Prefab.Get()) _level.Reset(engine::Instantiate(tpl));
}

void SimpleLevelGenerator::OnCleanUp() {
    // At once: the old level's components must be gone before the next level is created.
    if (engine::SceneObject* go = _level.Get()) engine::Object::DestroyImmediate(go);
    _level.Reset();
}

// Each subscription binds this object, so all five go into _disposal and are released together in
// WhenDestroyed(). A new handler added here must be stored there too.
void LegacyRunnerLevelGenerator::WhenCreated() {
    _disposal.Add(
        EventManager::Add(GenerateEnumEM::Generate, this, &LegacyRunnerLevelGenerator::GenerateCourse));
    _disposal.Add(
        EventManager::Add(GenerateEnumEM::Update, this, &LegacyRunnerLevelGenerator::UpdateInfinity));
    _disposal.Add(EventManager::Add(MainEnumEvent::Clear, this, &LegacyRunnerLevelGenerator::ClearLevel));
    _disposal.Add(EventManager::Add(GenerateEnumEM::SetPlayer, this, &LegacyRunnerLevelGenerator::SetPlayer));
    _disposal.Add(
        EventManager::Add(MainEnumEvent::SetFinishPoint, this, &LegacyRunnerLevelGenerator::SetFinishPoint));
}

void LegacyRunnerLevelGenerator::WhenDestroyed() {
    _disposal.Dispose();
}

void LegacyRunnerLevelGenerator::SetPlayer(Player* player) {
    _player.Reset(player);
}

void LegacyRunnerLevelGenerator::SetFinishPoint(engine::Transform* point) {
    FinishPoint.Reset(point);
}

// Copies the element lists into e_data, so later changes to the asset's lists do not reach this
// course. Null data clears _data but leaves the earlier e_data in use, and the distance then falls
// back to 50.
void LegacyRunnerLevelGenerator::Initialize(LegacyRunnerLevelData* data) {
    _data.Reset(data);
    if (data) e_data = data->LevelElements;
}

GameElement* LegacyRunnerLevelGenerator::CreateElement(GameElement* piece, engine::Vector3 position) {
    if (!piece) return nullptr;
    GameElement* e = engine::Instantiate(piece, position, engine::Quat::Identity(), _root.Get());
    if (e) _objectsInGame.emplace_back(e);
    return e;
}

// In random order the index is ignored and pieces may repeat. In fixed order an index outside the
// list gives null, which callers treat as nothing to place.
GameElement* LegacyRunnerLevelGenerator::GetNextElement(int index) {
    auto& list = e_data.gameElements;
    if (list.empty()) return nullptr;
    if (e_data.randomOrder)
        return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))].Get();
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].Get();
}

void LegacyRunnerLevelGenerator::GenerateCourse() {
    LegacyRunnerLevelData* data = _data.Get();
    if (data)
        if (engine::Camera* cam = engine::Camera::Main())
            if (auto* sky = cam->GetComponent<engine::Skybox>())
                sky->SetMaterial(data->view.Sky.material.Get());
    GameElement* start = CreateElement(e_data.startElement.Get(), {0, 0, 0});
    // In random order this is a cap on pieces, 50 / 10 = 5 with the default fields. In fixed order
    // it is the list plus one last slot for the finish.
    const int n = e_data.randomOrder ? static_cast<int>(_createDistance / _step)
                                     : static_cast<int>(e_data.gameElements.size()) + 1;
    if (n <= 0) return;
    // Pieces are placed by their centre, so edge tracks where the next one begins. A start of
    // length 10 at the origin ends at 5; a following piece of length 10 is centred at 5 + 5 = 10
    // and moves the edge to 15.
    float edge = start ? start->Size().z * 0.5f : 0.0f;
    const float distance = data ? data->distance : 50.0f;
    for (int index = 0; index < n;) {
        const bool finish =
            (e_data.randomOrder && distance <= std::fabs(edge)) || (!e_data.randomOrder && index == n - 1);
        GameElement* piece = finish ? e_data.finishElement.Get() : GetNextElement(index);
        // A missing piece ends the course here, without a finish and without a SetFinishPoint
        // event.
        if (!piece) return;
        GameElement* e = CreateElement(piece, {0, 0, edge + piece->Size().z * 0.5f});
        if (finish) {
            EventManager::Invoke<engine::Transform*>(MainEnumEvent::SetFinishPoint, e ? e->Point() : nullptr);
            return;
        }
        ++index;
        edge += piece->Size().z;
    }
}

float LegacyRunnerLevelGenerator::PlayerPosition() const {
    Player* p = _player.Get();
    return p ? p->GetTransform()->Position().z : 0.0f;
}

void LegacyRunnerLevelGenerator::UpdateInfinity() {
    const float z = PlayerPosition();
    if (!_objectsInGame.empty()) {
        GameElement* oldest = _objectsInGame.front().Get();
        if (!oldest) {
            // An element destroyed elsewhere leaves an empty reference. At most one entry leaves
            // the front per call, so several stale ones take several calls.
            _objectsInGame.erase(_objectsInGame.begin());
        } else if (oldest->GetTransform()->Position().z > z + _destroyDistance) {
            _objectsInGame.erase(_objectsInGame.begin());
            engine::Object::Destroy(oldest->GetSceneObject());
        }
    }
    if (!FinishPoint || _objectsInGame.empty()) return;
    GameElement* newest = _objectsInGame.back().Get();
    if (!newest || !(newest->GetTransform()->Position().z > z - _createDistance)) return;
    const float at = newest->GetTransform()->Position().z - newest->Size().z * 0.5f;
    const float distance = _data ? _data->distance : 50.0f;
    if (std::fabs(at) >= distance - 1) {
        GameElement* e = CreateElement(e_data.finishElement.Get(), {0, 0, at});
        EventManager::Invoke<engine::Transform*>(MainEnumEvent::SetFinishPoint, e ? e->Point() : nullptr);
    } else {
        CreateElement(GetNextElement(0), {0, 0, at});
    }
}

// The null finish point is sent as an event, so this generator's own SetFinishPoint() handler
// resets FinishPoint along with the other listeners.
void LegacyRunnerLevelGenerator::ClearLevel() {
    for (auto& r : _objectsInGame)
        if (GameElement* e = r.Get()) engine::Object::Destroy(e->GetSceneObject());
    _objectsInGame.clear();
    EventManager::Invoke<engine::Transform*>(MainEnumEvent::SetFinishPoint, nullptr);
}

}  // namespace game
