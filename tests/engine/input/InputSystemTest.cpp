// Input inside real engine frames: the platform's events and injected input reach behaviours in
// the frame's input phase, edges last one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "engine/input/InputSystem.h"

using namespace engine;

namespace {

// Reads the pointer in Update, and (like the bot) may inject input there for the next frame.
class PointerProbe : public Behaviour {
    SS_CLASS(PointerProbe, Behaviour)
    SS_FIELDS()
  public:
    std::vector<std::string> log;
    void (*inject)(int frame) = nullptr;
    int frame = 0;
    void EachFrame() override {
        std::string s;
        if (Input::GetMouseButtonDown(0)) s += "down ";
        if (Input::GetMouseButton(0)) s += "held ";
        if (Input::GetMouseButtonUp(0)) s += "up ";
        if (Input::GetKeyDown(KeyCode::Escape)) s += "esc ";
        log.push_back(s);
        if (inject) inject(frame);
        ++frame;
    }
};

class InputSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterCoreTypes();
        Engine::Instance().Initialize({});
        Engine::Instance().Install(InputSystem::Instance(), SubsystemPhase::Input);
        SceneLoader::CreateScene("InputTest");
        Input::Reset();
        Input::SetScreenSize(540, 960);
        InputInjector::Clear();
        probe = SceneObject::Create("Probe")->AddComponent<PointerProbe>();
    }
    void TearDown() override {
        Engine::Instance().SetEventPump({});
        Engine::Instance().Shutdown();
    }
    PointerProbe* probe = nullptr;
};

TEST_F(InputSystemTest, InputInjectedDuringAFrameArrivesInTheNextOne) {
    probe->inject = [](int frame) {
        if (frame == 0) InputInjector::PointerDown({100, 100}, PointerSource::Touch);
        if (frame == 2) {
            InputInjector::PointerUp({100, 100},
                                     PointerSource::Touch);  // and a quick click in the same frame
            InputInjector::PointerDown({120, 100});
            InputInjector::PointerUp({120, 100});
        }
        if (frame == 3) InputInjector::KeyDown(KeyCode::Escape);
    };
    for (int i = 0; i < 6; ++i) Engine::Instance().Tick();
    std::vector<std::string> expected = {"", "down held ", "held ", "down up ", "esc ", ""};
    EXPECT_EQ(probe->log, expected);
}

TEST_F(InputSystemTest, PlatformEventsOfTheFrameComeFirstAndAreNotClearedTwice) {
    static std::vector<SDL_Event> platform;
    platform.clear();
    Engine::Instance().SetEventPump([] {
        for (const SDL_Event& e : platform) Input::HandleEvent(e);
        platform.clear();
    });
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    platform.push_back(down);
    Engine::Instance().Tick();
    EXPECT_EQ(probe->log.back(), "down held ");

    // An app that begins the input frame itself, then polls, then ticks: the edge survives.
    Input::BeginFrame();
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Input::HandleEvent(up);
    Engine::Instance().Tick();
    EXPECT_EQ(probe->log.back(), "up ");
    Engine::Instance().Tick();
    EXPECT_EQ(probe->log.back(), "");
}

}  // namespace
