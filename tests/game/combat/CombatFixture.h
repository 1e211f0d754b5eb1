// Fixture of the combat tests: the booted game (tests/support/GameFixture.h) over the game's own
// assets (the enemy prefabs, clips and AIConfig).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// What the combat tests use beside the fixture.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "game/audio/AudioTypes.h"
#include "game/combat/CombatPhysicsTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/core/config/CoreGameTypes.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/entities/SuctionEntityEnemy.h"
#include "game/movement/PathFollowing.h"
#include "game/persistence/PersistenceModule.h"
#include "game/visual/VisualAidTypes.h"
#include "tests/support/GameFixture.h"

namespace combattest {

class CombatFixture : public testsupport::GameFixture {
  protected:
    CombatFixture() : GameFixture("combat") {}
};

}  // namespace combattest
