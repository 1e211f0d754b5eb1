// The developer console's place in the scenes: a configuration that says whether this run may
// have it, a spawner that creates it only then, and the console object that switches the
// engine's console on and registers the game's commands for as long as it lives.
//
// Index
//   ConsoleConfig      "Configs/ConsoleConfig": _enableDebugConsole, _isAutoEnableIfDebugBuild
//   ConsoleSpawner     on creation creates _prefab under _parent when EnableDebugConsole
//   DeveloperConsole   the spawned console: one per run, kept across scene loads
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

class ConsoleConfig : public ObjectConfig<ConsoleConfig> {
  public:
    SS_CLASS(ConsoleConfig, ObjectConfig<ConsoleConfig>)
    SS_FIELDS(_enableDebugConsole, _isAutoEnableIfDebugBuild)

    // A development run (--dev) with _isAutoEnableIfDebugBuild, or _enableDebugConsole in any run.
    bool EnableDebugConsole() const;

    bool _enableDebugConsole = false;
    bool _isAutoEnableIfDebugBuild = true;
};

class ConsoleSpawner : public engine::Behaviour {
  public:
    SS_CLASS(ConsoleSpawner, engine::Behaviour)
    SS_FIELDS(_prefab, _parent)

    engine::Ref<engine::SceneObject> _prefab;
    engine::Ref<engine::Transform> _parent;
    engine::Ref<ConsoleConfig> _config;

  protected:
    void WhenCreated() override;
};

class DeveloperConsole : public engine::Behaviour {
  public:
    SS_CLASS(DeveloperConsole, engine::Behaviour)
    SS_FIELDS()

    // The live console, or null in a run where it is off.
    static DeveloperConsole* Instance() { return _instance.Get(); }
    // Where the entered commands are kept across runs (in the data folder).
    static constexpr const char* kHistoryFile = "console-history.txt";

  protected:
    void WhenCreated() override;
    void WhenDestroyed() override;

  private:
    static inline engine::Ref<DeveloperConsole> _instance;
};

void RegisterConsoleTypes();

}  // namespace game
