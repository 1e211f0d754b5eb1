/*
 * Brings the developer console into a run and keeps it to one. The spawner reads the
 * configuration, stops if the console is off or already alive, and otherwise instantiates its
 * template. The console then claims the static instance, switches the engine's console on and
 * registers the commands; its destruction undoes the claim and switches the console off.
 */
#include "game/devtools/ConsoleSpawner.h"

#include "engine/app/Application.h"
#include "engine/console/Console.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/devtools/ConsoleCommands.h"

namespace game {

bool ConsoleConfig::EnableDebugConsole() const {
    return (_isAutoEnableIfDebugBuild && engine::Application::IsDevelopmentBuild()) || _enableDebugConsole;
}

void ConsoleSpawner::WhenCreated() {
    try {
        // A configuration that fails to load is logged, and _config stays empty, so the test below
        // ends without a console.
        _config.Reset(ConsoleConfig::Instance());
    } catch (const ConfigError& e) {
        SS_LOG_ERROR("{}", e.what());
    }
    ConsoleConfig* config = _config.Get();
    if (!config || !config->EnableDebugConsole()) return;
    // One console per run: the one a scene before this one created is still there.
    if (DeveloperConsole::Instance()) return;
    engine::SceneObject* tpl = _prefab.Get();
    if (!tpl) {
        SS_LOG_ERROR("ConsoleSpawner on '{}': no console template (_prefab)", GetSceneObject()->Name());
        return;
    }
    engine::SceneObject* console = engine::Instantiate(tpl, _parent.Get());
    // Without a parent the console is kept across scene loads.
    if (console && !_parent) engine::SceneLoader::KeepAcrossLoads(console);
}

void DeveloperConsole::WhenCreated() {
    if (DeveloperConsole* other = _instance.Get(); other && other != this) {
        SS_LOG_WARN("a second developer console on '{}' is not used", GetSceneObject()->Name());
        return;
    }
    _instance.Reset(this);
    engine::Console::Enable();
    if (const std::string& dir = engine::Application::PersistentDataPath(); !dir.empty())
        engine::Console::SetHistoryFile(dir + "/" + kHistoryFile);
    RegisterConsoleCommands();
}

void DeveloperConsole::WhenDestroyed() {
    // A second console never became the instance, so its destruction must not switch off the first
    // one's.
    if (_instance.Get() != this) return;
    _instance.Reset();
    engine::Console::Disable();
}

void RegisterConsoleTypes() {
    engine::RegisterType<ConsoleConfig>();
    engine::RegisterType<ConsoleSpawner>();
    engine::RegisterType<DeveloperConsole>();
}

}  // namespace game
