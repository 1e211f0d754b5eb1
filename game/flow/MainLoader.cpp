#include "game/flow/MainLoader.h"

#include <fmt/format.h>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/flow/AppSetup.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/GamePopups.h"

namespace game {

std::string MainLoader::FormatPercent(float progress) {
    return fmt::format("{:.0f}%", static_cast<double>(progress) * 100.0);
}

void MainLoader::WhenCreated() {
    _instance.Reset(this);
    // The game's clock waits for play (the game scene's state handler runs it): however long the
    // consent popup stays up, the game scene starts at the same game time.
    engine::Time::SetTimeScale(0.0f);
}

void MainLoader::AtFirstFrame() {
    if (SaveSystem::Load<int32_t>(AppSetup::LicenseAcceptKey, 0) != 0) {
        StartLoadingGameScene();
        return;
    }
    LoaderScreen* screen = LoaderScreen::Instance();
    if (!screen) {
        SS_LOG_ERROR("the loader scene has no LoaderScreen: loading the game without asking for consent");
        StartLoadingGameScene();
        return;
    }
    for (auto& o : _hiddenWhileAsking)
        if (engine::SceneObject* go = o.Get()) go->SetActive(false);
    engine::Ref<MainLoader> self(this);
    screen->OpenPopup<LicensePopup>(
        "LicensePopup", nullptr,
        [self] {
            if (MainLoader* l = self.Get()) l->StartLoadingGameScene();
        },
        true, false);
}

void MainLoader::StartLoadingGameScene() {
    if (_operation) return;
    for (auto& o : _hiddenWhileAsking)
        if (engine::SceneObject* go = o.Get()) go->SetActive(true);
    LoadingConfig* c = LoadingConfig::Instance();
    StartRoutine(Load(c ? c->GameSceneName : std::string("Game")));
}

void MainLoader::ShowProgress(float progress) {
    if (engine::Image* bar = fillBar.Get()) bar->SetFillAmount(progress);
    const std::string text = FormatPercent(progress);
    for (auto& p : percents)
        if (engine::Text* t = p.Get()) t->SetText(text);
}

engine::Routine MainLoader::Load(std::string sceneName) {
    _operation = engine::SceneLoader::LoadSceneAsync(sceneName);
    std::shared_ptr<engine::SceneLoadOperation> op = _operation;
    // Without its game scene the game can do nothing: the run ends with the error rather than
    // leaving the loader up for ever.
    if (!op) {
        SS_LOG_ERROR("cannot load the game scene '{}'", sceneName);
        engine::Application::QuitWithError(1);
        co_return;
    }
    op->SetAllowSceneActivation(false);
    while (!op->IsDone()) {
        if (!op->Error().empty()) {
            SS_LOG_ERROR("loading the game scene '{}' failed: {}", sceneName, op->Error());
            engine::Application::QuitWithError(1);
            co_return;
        }
        ShowProgress(op->Progress());
        if (op->Progress() >= 0.9f) op->SetAllowSceneActivation(true);
        co_await engine::NextFrame();
    }
}

}  // namespace game
