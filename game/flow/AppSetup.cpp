#include "game/flow/AppSetup.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "game/meta/Quests.h"

namespace game {

void AppSetup::Init() {
    int fps = 60;
    try {
        if (ApplicationConfig* c = ApplicationConfig::Instance()) fps = c->TargetFrameRate;
    } catch (const ConfigError& e) {
        SS_LOG_WARN("{}; using {} frames per second", e.what(), fps);
    }
    SetTargetFrameRate(fps);
    // After the configuration store is reachable: the quests age for the whole run.
    QuestsUpdater::CreateUpdater();
}

void AppSetup::SetTargetFrameRate(int frameRate) {
    engine::Application::SetTargetFrameRate(frameRate);
}

}  // namespace game
