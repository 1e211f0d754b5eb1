#include "Modules.h"

#include "engine/app/Window.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace app {

void RegisterAllTypes() { engine::RegisterCoreTypes(); }

bool StartModules(const AppOptions& options, engine::Window* window) {
    (void)window;
    std::string scene = options.scene.empty() ? (options.demoScene ? "Demo" : "Demo") : options.scene;
    if (!options.listSaves && !engine::SceneManager::LoadScene(scene)) {
        SS_LOG_WARN("starting with an empty scene");
        engine::SceneManager::CreateScene("Empty");
    }
    return true;
}

bool SaveScreenshot(const std::string& file) {
    SS_LOG_ERROR("cannot write {}: no renderer", file);
    return false;
}

void StopModules() {}

}  // namespace app
