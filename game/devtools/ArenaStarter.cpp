/*
 * Subscribes to win, fail and pause at the first frame, then starts a routine that raises
 * StartGame one frame later. The first win or fail raises EndGame and may start a second routine
 * that loads the scene.
 */
#include "game/devtools/ArenaStarter.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/GameStateHandler.h"

namespace game {

void ArenaStarter::AtFirstFrame() {
    _disposal.Add(EventManager::Add(MainEnumEvent::Win, this, &ArenaStarter::OnEnd));
    _disposal.Add(EventManager::Add(MainEnumEvent::Fail, this, &ArenaStarter::OnEnd));
    _disposal.Add(EventManager::Add(MainEnumEvent::Pause, this, &ArenaStarter::OnPause));
    StartRoutine(Begin());
}

engine::Routine ArenaStarter::Begin() {
    // One frame for the level and the interface to set themselves up, as the start popup would give.
    co_await engine::NextFrame();
    // The bake comes before StartGame, so the mesh is there when play begins; a failed bake only
    // warns and the game still starts.
    if (_bakeNavMesh && !engine::NavMesh::BakeScene())
        SS_LOG_WARN("no navigation mesh: the enemies will stand");
    EventManager::Invoke(GameStatesEM::StartGame);
}

void ArenaStarter::OnPause() {
    if (GameStateHandler* h = GameStateHandler::Instance()) h->SetPause(true);
}

void ArenaStarter::OnEnd() {
    // Win and Fail share this handler, so the flag keeps a later result from raising EndGame again
    // or queueing another load.
    if (_ended) return;
    _ended = true;
    EventManager::Invoke(GameStatesEM::EndGame);
    if (!_sceneName.empty() && IsActiveAndEnabled()) StartRoutine(Restart());
}

engine::Routine ArenaStarter::Restart() {
    co_await engine::WaitSeconds(_restartDelay);
    engine::SceneLoader::LoadScene(_sceneName);
}

}  // namespace game
