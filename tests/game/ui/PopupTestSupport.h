// A game screen over a screen-space canvas for the popup tests, on top of the flow fixture.
#pragma once

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/flow/GameScreen.h"
#include "tests/game/flow/FlowFixture.h"
#include "tests/support/DailyRewardTaken.h"

namespace popuptest {

// Puts a canvas, a stretched parent for popups and an active game screen on top of the flow
// fixture, so a test can open popups through `screen` and then find, tap and count them.
class PopupFixture : public flowtest::FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        testsupport::MarkDailyRewardTaken();
        AddSoundSystem();
        engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::UiRect>();
        canvas->AddComponent<engine::CanvasScaling>();
        canvas->AddComponent<engine::Canvas>();
        engine::SceneObject* parent = engine::SceneObject::Create("Popups", canvas->GetTransform());
        parent->AddComponent<engine::UiRect>()->Stretch();
        engine::SceneObject* go = engine::SceneObject::Create("Screen");
        // The screen is added to an inactive object so that its popup parent is set before
        // activation starts it.
        go->SetActive(false);
        screen = go->AddComponent<game::GameScreen>();
        screen->popupsParentToScale.Reset(parent->GetComponent<engine::UiRect>());
        go->SetActive(true);
        StartRecording();
    }
    template <class T>
    T* Live() {
        std::vector<T*> all;
        engine::FindAll(all);
        // A popup already marked for destruction counts as gone, even while its object still
        // exists.
        for (T* t : all)
            if (!t->GetSceneObject()->IsDestroyRequested()) return t;
        return nullptr;
    }
    // The centre of a named button below `root`, in screen pixels.
    engine::Vector2 CentreOf(engine::Component* root, const char* name) {
        std::vector<engine::Button*> buttons;
        root->GetComponentsInChildren(buttons);
        for (engine::Button* b : buttons)
            if (b->GetSceneObject()->Name() == name)
                return b->GetComponent<engine::UiRect>()->WorldRect().Center();
        // The failure does not stop the test, so a point is still returned and the caller goes on
        // to tap at the origin.
        ADD_FAILURE() << "no button " << name;
        return {0, 0};
    }
    int Count(const char* key) const {
        // Only events equal to the whole key are counted.
        return static_cast<int>(std::count(events.begin(), events.end(), key));
    }

    game::GameScreen* screen = nullptr;
};

}  // namespace popuptest
