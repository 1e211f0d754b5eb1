// BootedGame: the game booted for a benchmark the way the executable boots it (game::Boot: every
// subsystem at its shipped phase), headless, over the game's assets and the generated sounds.
// Shut down when dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/Boot.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "game/GameBoot.h"

namespace benchsupport {

class BootedGame {
  public:
    // `dataDir` empty: no store is opened.
    explicit BootedGame(const std::string& dataDir = {}, uint64_t seed = 1,
                        std::unique_ptr<engine::RenderSystem> renderer = nullptr) {
        engine::Resources::SetRoots(
            {std::string(SS_ASSETS_DIR) + "/Resources", std::string(SS_BUILD_DIR) + "/assets/Resources"});
        engine::SceneLoader::SetScenesRoot(std::string(SS_ASSETS_DIR) + "/Scenes");
        engine::BootOptions o;
        o.engine.headless = true;
        o.engine.deterministic = true;
        o.engine.seed = seed;
        o.dataDir = dataDir;
        o.renderer = std::move(renderer);
        o.drawLists = false;  // as the headless game: nobody sees the frames
        booted = game::Boot(std::move(o));
    }
    ~BootedGame() { game::Shutdown(); }
    BootedGame(const BootedGame&) = delete;
    BootedGame& operator=(const BootedGame&) = delete;

    bool booted = false;
};

}  // namespace benchsupport
