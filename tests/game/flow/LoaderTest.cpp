// The loader scene: the consent gate of the first launch, a later launch loading at once, the
// progress labels; and the canvas helper's safe area.
#include "engine/ui/Text.h"
#include "game/flow/CanvasHelper.h"
#include "game/flow/MainLoader.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/GamePopups.h"
#include "tests/game/flow/FlowFixture.h"

using namespace engine;
using namespace game;

namespace {

// Runs the loader scene frame by frame and checks how the saved "LicenseAccept" value steers it:
// an unaccepted launch stops at a popup, an accepted one goes on to the Game scene. The flag lives
// in the save system and outlasts a scene load, so a launch sees what an earlier one stored, and
// the first test relies on starting without an accepted flag. The remaining tests skip the scene:
// they wire a loader or canvas helpers by hand, then read the outcome from bar fill, label text
// and panel anchors.
class LoaderTest : public flowtest::FlowFixture {
  protected:
    std::string ActiveSceneName() const { return SceneLoader::ActiveScene()->Name(); }
    // The name is tested before each frame, so no frame runs if the scene is already active. The
    // comparison after the loop lets a switch on the very last frame count, and the limit ends the
    // wait if the load never finishes.
    bool FramesUntilScene(const std::string& name, int limit) {
        for (int i = 0; i < limit && ActiveSceneName() != name; ++i) Frames(1);
        return ActiveSceneName() == name;
    }
};

}  // namespace

TEST_F(LoaderTest, TheFirstLaunchAsksForConsentBeforeLoadingAndALaterLaunchLoadsAtOnce) {
    ASSERT_TRUE(SceneLoader::LoadScene("Loader"));
    // Thirty frames give an ungated load ample time to begin, so the missing operation below shows
    // that the popup holds it back.
    Frames(30);
    EXPECT_EQ(ActiveSceneName(), "Loader") << "nothing is loaded until the terms are accepted";
    ASSERT_NE(MainLoader::Instance(), nullptr);
    EXPECT_EQ(MainLoader::Instance()->Operation(), nullptr);
    LicensePopup* consent = FindFirst<LicensePopup>();
    ASSERT_NE(consent, nullptr);
    // Only the popup shows: the title, the bar and its "0%" wait until it is answered.
    const auto& waiting = MainLoader::Instance()->_hiddenWhileAsking;
    ASSERT_GE(waiting.size(), 3u);
    std::vector<Text*> shown;
    for (const auto& o : waiting) {
        ASSERT_TRUE(o);
        EXPECT_FALSE(o->ActiveInHierarchy()) << o->Name();
        // The objects are inactive at this point, so the search has to include inactive children
        // to find their texts.
        o->GetComponentsInChildren(shown, true);
    }
    bool title = false, percent = false;
    for (Text* t : shown) {
        title |= t->GetText() == "SUCTION STRIKE";
        percent |= t->GetText() == "0%";
    }
    EXPECT_TRUE(title && percent) << "the title and the percentage are among them";
    consent->Accept();
    // Accepting need not start the load within the same call, so this waits up to 120 frames and
    // stops on the first one that has an operation.
    for (int i = 0; i < 120 && !MainLoader::Instance()->Operation(); ++i) Frames(1);
    ASSERT_NE(MainLoader::Instance()->Operation(), nullptr) << "loading starts once the popup has gone";
    // The list is a reference into the loader, not a copy, so it is read here, before the run
    // continues into the Game scene.
    for (const auto& o : waiting) EXPECT_TRUE(o->ActiveInHierarchy()) << o->Name();
    EXPECT_TRUE(FramesUntilScene("Game", 120));
    // The default of 0 differs from the expected 1, so a flag that was never written fails the
    // check.
    EXPECT_EQ(SaveSystem::Load<int32_t>("LicenseAccept", 0), 1);

    // The next launch (the flag is saved): straight to the game.
    ASSERT_TRUE(SceneLoader::LoadScene("Loader"));
    Frames(1);
    EXPECT_EQ(FindFirst<LicensePopup>(), nullptr);
    EXPECT_TRUE(FramesUntilScene("Game", 120));
}

// The saved flag decides alone: absent or 0 asks again, any other value counts as accepted.
TEST_F(LoaderTest, TheSavedConsentFlagDecidesWhetherTheLaunchAsks) {
    // When saved is false the key is deleted and value is ignored; asks is the expected outcome.
    struct Case {
        bool saved;
        int32_t value;
        bool asks;
    };
    // The row with 3 shows that any non-zero value is accepted, not just the 1 that accepting
    // stores.
    for (const Case& c :
         {Case{false, 0, true}, Case{true, 0, true}, Case{true, 1, false}, Case{true, 3, false}}) {
        // Every row sets up the flag afresh, because the previous row's value would otherwise
        // still be stored.
        if (c.saved)
            SaveSystem::Save<int32_t>("LicenseAccept", c.value);
        else
            SaveSystem::DeleteKey("LicenseAccept");
        ASSERT_TRUE(SceneLoader::LoadScene("Loader"));
        Frames(2);
        const bool asked = FindFirst<LicensePopup>() != nullptr;
        EXPECT_EQ(asked, c.asks) << "saved " << c.saved << ", value " << c.value;
        // Only launches that do not ask can reach Game by themselves; the others would wait at the
        // popup, so they are not run on.
        if (!c.asks) {
            EXPECT_TRUE(FramesUntilScene("Game", 120)) << "value " << c.value;
        }
    }
}

TEST_F(LoaderTest, ProgressShowsOnTheFillBarAndAsWholePercentsOnEveryLabel) {
    SceneObject* go = SceneObject::Create("Loader");
    // The object stays inactive for the whole test: ShowProgress is called directly on a bar and
    // labels wired by hand.
    go->SetActive(false);
    auto* loader = go->AddComponent<MainLoader>();
    auto* bar = SceneObject::Create("Bar")->AddComponent<Image>();
    loader->fillBar.Reset(bar);
    std::vector<Text*> labels;
    for (int i = 0; i < 2; ++i) {
        labels.push_back(SceneObject::Create("Percent")->AddComponent<Text>());
        loader->percents.emplace_back(labels.back());
    }
    struct Case {
        float progress;
        const char* shown;
    };
    // 0.456 is 45.6 percent and must read "46%", so the label rounds where cutting off would give
    // 45. The bar receives the unrounded 0.456. The step from 0.9 down to 0 checks that the
    // display can also go back.
    for (const Case& c : {Case{0.456f, "46%"}, Case{0.9f, "90%"}, Case{0.0f, "0%"}, Case{1.0f, "100%"}}) {
        loader->ShowProgress(c.progress);
        EXPECT_FLOAT_EQ(bar->FillAmount(), c.progress);
        for (Text* t : labels) EXPECT_EQ(t->GetText(), c.shown);
        EXPECT_EQ(MainLoader::FormatPercent(c.progress), c.shown);
    }
}

TEST_F(LoaderTest, TheSafeAreaAnchorsThePanelsBetweenTheNotchAndTheHomeBar) {
    Screen::SetSize(1080, 1920);
    // The rectangle is x, y, width, height with y counted from the bottom: it starts at 100 and
    // ends at 100 + 1720 = 1820, which leaves 100 pixels free at the top of 1920.
    Screen::SetSafeArea({0, 100, 1080, 1720});
    SceneObject* canvas = SceneObject::Create("Canvas");
    // Kept inactive until the panels are assigned, so the helper has its references when it
    // becomes active.
    canvas->SetActive(false);
    auto* helper = canvas->AddComponent<CanvasHelper>();
    auto* safe = SceneObject::Create("Safe", canvas->GetTransform())->AddComponent<UiRect>();
    auto* up = SceneObject::Create("Up", canvas->GetTransform())->AddComponent<UiRect>();
    auto* notDown = SceneObject::Create("NotDown", canvas->GetTransform())->AddComponent<UiRect>();
    // A left anchor other than 0 makes it visible below whether the helper overwrites it.
    notDown->SetAnchorMin({0.25f, 0});
    helper->safeAreaTransform.Reset(safe);
    helper->upPanel.Reset(up);
    helper->safeAreaTransformNotDown.Reset(notDown);
    canvas->SetActive(true);
    const float low = 100.0f / 1920.0f, high = 1820.0f / 1920.0f;
    EXPECT_NEAR(low, 0.0521f, 1e-4f);
    EXPECT_NEAR(high, 0.9479f, 1e-4f);
    EXPECT_NEAR(safe->AnchorMin().x, 0, 1e-5f);
    EXPECT_NEAR(safe->AnchorMin().y, low, 1e-5f);
    EXPECT_NEAR(safe->AnchorMax().x, 1, 1e-5f);
    EXPECT_NEAR(safe->AnchorMax().y, high, 1e-5f);
    EXPECT_NEAR(up->AnchorMin().y, high, 1e-5f);
    EXPECT_NEAR(up->AnchorMax().y, 1, 1e-5f);
    EXPECT_NEAR(notDown->AnchorMin().x, 0.25f, 1e-5f) << "keeps its own left edge";
    EXPECT_NEAR(notDown->AnchorMin().y, low, 1e-5f);

    // A changed safe area (a rotated phone, a resized window) is applied the next frame, by every
    // helper (a second canvas here). With insets at the sides too, the safe panels keep inside
    // them while the panel above the safe area still spans the whole width.
    SceneObject* second = SceneObject::Create("Canvas2");
    second->SetActive(false);
    auto* helper2 = second->AddComponent<CanvasHelper>();
    auto* safe2 = SceneObject::Create("Safe", second->GetTransform())->AddComponent<UiRect>();
    helper2->safeAreaTransform.Reset(safe2);
    second->SetActive(true);
    Screen::SetSafeArea({0, 0, 1080, 1800});
    Frames(1);
    EXPECT_NEAR(safe->AnchorMin().y, 0, 1e-5f);
    EXPECT_NEAR(safe->AnchorMax().y, 1800.0f / 1920.0f, 1e-5f);
    // The right edge is 90 + 900 = 990 of 1080 and the top 60 + 1760 = 1820 of 1920, so the safe
    // panels span about 0.083 to 0.917 across and 0.031 to 0.948 upwards.
    Screen::SetSafeArea({90, 60, 900, 1760});
    Frames(1);
    for (UiRect* r : {safe, safe2}) {
        EXPECT_NEAR(r->AnchorMin().x, 90.0f / 1080.0f, 1e-5f) << r->GetSceneObject()->Name();
        EXPECT_NEAR(r->AnchorMax().x, 990.0f / 1080.0f, 1e-5f) << r->GetSceneObject()->Name();
        EXPECT_NEAR(r->AnchorMin().y, 60.0f / 1920.0f, 1e-5f) << r->GetSceneObject()->Name();
        EXPECT_NEAR(r->AnchorMax().y, 1820.0f / 1920.0f, 1e-5f) << r->GetSceneObject()->Name();
    }
    EXPECT_NEAR(up->AnchorMin().x, 0, 1e-5f) << "the panel above reaches both sides";
    EXPECT_NEAR(up->AnchorMax().x, 1, 1e-5f);
    EXPECT_NEAR(up->AnchorMin().y, 1820.0f / 1920.0f, 1e-5f);
    EXPECT_NEAR(up->AnchorMax().y, 1, 1e-5f);
    EXPECT_NEAR(notDown->AnchorMin().x, 0.25f, 1e-5f) << "keeps its own left edge";
    // Only its right side moves in to 990 / 1080; its left edge at 0.25 already lies inside the
    // inset of 0.083.
    EXPECT_NEAR(notDown->AnchorMax().x, 990.0f / 1080.0f, 1e-5f);
}
