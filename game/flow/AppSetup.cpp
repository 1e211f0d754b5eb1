#include "game/flow/AppSetup.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"

namespace game {

void AppSetup::Init() {
    int fps = 60;
    try {
        if (ApplicationConfig* c = ApplicationConfig::Instance()) fps = c->TargetFrameRate;
    } catch (const ConfigError& e) {
        SS_LOG_WARN("{}; using {} frames per second", e.what(), fps);
    }
    SetTargetFrameRate(fps);
}

void AppSetup::SetTargetFrameRate(int frameRate) {
    engine::Application::SetTargetFrameRate(frameRate);
}

}  // namespace game
