// A skin bought in one run of the game is worn in the next: a process with seeded coins opens the
// skins popup from the start popup of the real game scene and buys a skin by tapping its element
// and the buy button (injected pointer input); after it exits, a new run over the same store finds
// the skin selected, the coins spent and the gun's body drawn in the skin's colour.
#include <sys/wait.h>
#include <unistd.h>

#include "engine/ui/Button.h"
#include "engine/ui/UiRect.h"
#include "game/gameplay/player/PlayerSkins.h"
#include "game/meta/Currency.h"
#include "game/meta/Skins.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/GamePopups.h"
#include "game/ui/SkinsPopup.h"
#include "tests/integration/IntegrationFixture.h"
#include "tests/support/DailyRewardTaken.h"

using namespace engine;
using namespace game;

namespace {

class SkinsPurchaseTest : public integ::IntegrationFixture {
  protected:
    void SetUp() override {
        IntegrationFixture::SetUp();
        SceneLoader::SetScenesRoot(std::string(SS_ASSETS_DIR) + "/Scenes");
    }
    template <class T>
    T* WaitFor(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            std::vector<T*> all;
            FindAll(all);
            for (T* t : all)
                if (!t->GetSceneObject()->IsDestroyRequested() && !t->IsClosed()) return t;
            Frames(1);
        }
        return nullptr;
    }
    void Tap(Vector2 p) {
        InputInjector::PointerDown(p);
        Frames(1);
        InputInjector::PointerUp(p);
        Frames(1);
    }
    static Currency* Coins() { return Resources::Load<Currency>("Currencies/Coins"); }
    static constexpr int kSkin = 2;
};

}  // namespace

TEST_F(SkinsPurchaseTest, ASkinBoughtThroughThePopupIsStillWornAfterARestartAndItsCoinsAreSpent) {
    SaveSystem::Save<int32_t>("LicenseAccept", 1);
    testsupport::MarkDailyRewardTaken();
    auto* price = dynamic_cast<CurrencyPrice*>(SkinsManager::Config()->GetSkin(kSkin)->Price());
    ASSERT_NE(price, nullptr);
    const int cost = price->Count;  // the asset is loaded anew in the second run
    const int seeded = cost + 250;
    Coins()->SetCount(seeded);
    Preferences::Close();  // a store connection must not cross fork

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first run: exit codes name the step that went wrong.
        if (!Preferences::Open(dataDir.string())) _exit(2);
        if (!SceneLoader::LoadScene("Game")) _exit(3);
        StartGamePopup* start = WaitFor<StartGamePopup>(2);
        if (!start) _exit(4);
        Seconds(0.4f);
        engine::SceneObject* button = start->OpenSkinButton.Get();
        if (!button || !button->ActiveInHierarchy()) _exit(5);
        Tap(button->GetComponent<UiRect>()->WorldRect().Center());
        SkinsPopup* popup = WaitFor<SkinsPopup>(1);
        if (!popup) _exit(6);
        Seconds(0.4f);
        SkinElement* element = nullptr;
        for (SkinElement* e : popup->Elements())
            if (e->SkinIndex() == kSkin) element = e;
        if (!element) _exit(7);
        Tap(element->GetComponent<UiRect>()->WorldRect().Center());
        if (popup->SelectedSkinIndex() != kSkin) _exit(8);
        std::vector<Button*> buttons;
        popup->GetComponentsInChildren(buttons);
        Button* buy = nullptr;
        for (Button* b : buttons)
            if (b->GetSceneObject()->Name() == "BuyButton") buy = b;
        if (!buy) _exit(9);
        Tap(buy->GetComponent<UiRect>()->WorldRect().Center());
        if (!SkinsManager::IsSkinOpen(kSkin)) _exit(10);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the first run stopped at step " << WEXITSTATUS(status);

    // The second run, over the same store.
    Stop();
    Start(2);
    SceneLoader::SetScenesRoot(std::string(SS_ASSETS_DIR) + "/Scenes");
    ASSERT_TRUE(SceneLoader::LoadScene("Game"));
    ASSERT_NE(WaitFor<StartGamePopup>(2), nullptr);
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), kSkin);
    EXPECT_TRUE(SkinsManager::IsSkinOpen(kSkin));
    EXPECT_EQ(Coins()->Count(), seeded - cost) << "paid once";
    PlayerSkins* gun = PlayerSkins::Instance();
    ASSERT_NE(gun, nullptr);
    ASSERT_FALSE(gun->_bodyRenderers.empty());
    SkinData* worn = SkinsManager::Config()->GetSkin(kSkin);
    EXPECT_EQ(gun->_bodyRenderers[0]->SharedMaterial()->GetColor(), worn->Body);
    EXPECT_EQ(gun->_accentRenderers[0]->SharedMaterial()->GetColor(), worn->Accent);
    EXPECT_NE(gun->_bodyRenderers[0]->SharedMaterial()->GetColor(), SkinsManager::Config()->GetSkin(0)->Body);
}
