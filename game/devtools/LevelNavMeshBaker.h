// LevelNavMeshBaker: on a level's root, bakes the navigation mesh from the level's static floor
// and walls at the level's first frame (its children are active by then), so its enemies can walk.
// A level built again bakes again; a level that goes away leaves its mesh to the next one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

class LevelNavMeshBaker : public engine::Behaviour {
  public:
    SS_CLASS(LevelNavMeshBaker, engine::Behaviour)
    SS_FIELDS()
    bool Baked() const { return _baked; }

  protected:
    void AtFirstFrame() override;

  private:
    bool _baked = false;
};

}  // namespace game
