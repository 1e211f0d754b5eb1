// The skins popup over the shipped skins: pages of four, the page flip, buying with and without the
// coins through the popup's buttons, selecting an owned skin, the gun behind it showing the skin
// looked at, the tabs, and the start popup's skins button.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "game/audio/Vibration.h"
#include "game/gameplay/player/PlayerSkins.h"
#include "game/meta/Currency.h"
#include "game/meta/Skins.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/GamePopups.h"
#include "game/ui/SkinsPopup.h"
#include "tests/game/ui/PopupTestSupport.h"

namespace {

using namespace game;
using engine::Vector2;

// Drives the skins popup by taps over the shipped skins and compares the outcome in the coins, the
// opened and selected skins, the saved record and the colour of a gun in the scene. The usual path
// is Open, TapElement to look at a skin, then a tap on BuyButton, which buys or selects it.
// Looking and selecting are separate states, and many checks tell them apart. Coins, wins and
// opened skins are prepared before Open when the popup should start from them.
class SkinsPopupTest : public popuptest::PopupFixture {
  protected:
    static Currency* Coins() { return engine::Resources::Load<Currency>("Currencies/Coins"); }
    SkinsPopup* Open() {
        screen->OpenPopup<SkinsPopup>(nullptr, nullptr, true);
        Frames(2);
        // Taps need the popup at rest, so the show effect is given time to end.
        Seconds(0.4f);
        return Live<SkinsPopup>();
    }
    // A gun of the shipped player prefab with its skin switcher.
    PlayerSkins* MakeGun() {
        auto* player = engine::Resources::Load<engine::SceneObject>("Prefabs/Player/Player");
        EXPECT_NE(player, nullptr);
        engine::SceneObject* copy = engine::Instantiate(player);
        Frames(1);
        return copy->GetComponentInChildren<PlayerSkins>();
    }
    static engine::Color BodyColour(PlayerSkins* s) {
        return s->_bodyRenderers[0]->SharedMaterial()->GetColor();
    }
    static SkinData* Skin(int i) { return SkinsManager::Config()->GetSkin(i); }
    // The index of the first closed skin sold for coins.
    static int CoinSkin() {
        // The choice goes by the type of the price alone; -1 means that no skin is sold for coins.
        for (int i = 0; i < SkinsManager::Config()->Count(); ++i)
            if (dynamic_cast<CurrencyPrice*>(Skin(i)->Price())) return i;
        return -1;
    }
    SkinElement* ElementOf(SkinsPopup* p, int index) {
        // Matched by the element's own skin index, so the order of the elements does not matter.
        for (SkinElement* e : p->Elements())
            if (e->SkinIndex() == index) return e;
        return nullptr;
    }
    Vector2 Centre(engine::Component* c) { return c->GetComponent<engine::UiRect>()->WorldRect().Center(); }
    Vector2 TabCentre(SkinsPopup* p, const char* name) {
        std::vector<TabButton*> tabs;
        p->GetComponentsInChildren(tabs);
        for (TabButton* t : tabs)
            if (t->GetSceneObject()->Name() == name) return Centre(t);
        ADD_FAILURE() << "no tab " << name;
        return {0, 0};
    }
    void TapElement(SkinsPopup* p, int index) {
        SkinElement* e = ElementOf(p, index);
        // A failed assertion leaves only this helper, not the calling test, so the test's later
        // checks still run.
        ASSERT_NE(e, nullptr) << index;
        Tap(Centre(e));
    }
};

TEST_F(SkinsPopupTest, TheSkinsStandOnPagesOfFourAndTheArrowsFlipThePage) {
    SkinsPopup* p = Open();
    ASSERT_NE(p, nullptr);
    const int count = SkinsManager::Config()->Count();
    ASSERT_GE(count, 6);
    // Rounded up, so a part-filled page counts: 6 skins give (6 + 3) / 4 = 2 pages.
    EXPECT_EQ(p->PagesCount(), (count + 3) / 4);
    ASSERT_EQ(static_cast<int>(p->Elements().size()), count);
    const engine::Rect view = p->_scrollSnap->Viewport()->WorldRect();
    // Pages lie side by side, so only the x of the element's centre is compared with the viewport.
    auto onScreen = [&](int index) {
        const Vector2 c = Centre(ElementOf(p, index));
        return c.x > view.x && c.x < view.x + view.width;
    };
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(onScreen(i)) << i;
    // Index 4 is the fifth skin and so the first of the second page; the minimum of 6 skins
    // guarantees that it exists.
    EXPECT_FALSE(onScreen(4));
    EXPECT_FALSE(p->_previousPageButton->ActiveSelf()) << "no page before the first";
    Tap(CentreOf(p, "NextPage"));
    Seconds(0.5f);
    EXPECT_EQ(p->_scrollSnap->CurrentPage(), 1);
    EXPECT_TRUE(onScreen(4));
    EXPECT_FALSE(onScreen(0));
    EXPECT_TRUE(p->_previousPageButton->ActiveSelf());
    Tap(CentreOf(p, "PreviousPage"));
    Seconds(0.5f);
    EXPECT_EQ(p->_scrollSnap->CurrentPage(), 0);
    EXPECT_TRUE(onScreen(0));
}

TEST_F(SkinsPopupTest, BuyingWithEnoughCoinsPaysOnceOpensSelectsAndTheGunWearsIt) {
    // The gun has to be in the scene before the popup opens, so that it can follow the skin being
    // looked at.
    PlayerSkins* gun = MakeGun();
    ASSERT_NE(gun, nullptr);
    const int skin = CoinSkin();
    // Rules out both -1 and skin 0, which is owned and selected from the start.
    ASSERT_GT(skin, 0);
    const int price = static_cast<CurrencyPrice*>(Skin(skin)->Price())->Count;
    // The 7 extra coins are what must be left, so a wrong price or a second payment would show up.
    Coins()->SetCount(price + 7);
    SkinsPopup* p = Open();
    ASSERT_NE(p, nullptr);
    TapElement(p, skin);
    EXPECT_EQ(p->SelectedSkinIndex(), skin);
    EXPECT_EQ(BodyColour(gun), Skin(skin)->Body) << "the gun behind the popup shows the skin looked at";
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 0) << "looking selects nothing";
    // Counted before the tap, so the check below asks for exactly one more sound whatever is
    // playing already.
    const int upgrades = SoundsPlaying("Upgrade_Successful");
    Tap(CentreOf(p, "BuyButton"));
    EXPECT_EQ(Coins()->Count(), 7);
    EXPECT_TRUE(SkinsManager::IsSkinOpen(skin));
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), skin);
    EXPECT_EQ(SoundsPlaying("Upgrade_Successful"), upgrades + 1);
    EXPECT_EQ(p->_buttonView->_text->GetText(), "Selected");
    // The same button now stands for an owned skin, so pressing it again must not reach the
    // payment.
    Tap(CentreOf(p, "BuyButton"));
    EXPECT_EQ(Coins()->Count(), 7) << "an opened skin is never paid again";
    // The save is compared as raw text, so the order of the fields and the form 0.0 count too. For
    // skin 1 it would hold the opened indexes [0,1] and the selected index 1.
    EXPECT_EQ(SaveSystem::LoadRaw("Skins"), R"({"OpenedIndexes":[0,)" + std::to_string(skin) +
                                                R"(],"NextItemProgress":0.0,"SelectedIndex":)" +
                                                std::to_string(skin) + "}");
    Tap(CentreOf(p, "CloseButton"));
    Seconds(0.5f);
    EXPECT_EQ(Live<SkinsPopup>(), nullptr);
    // The colour stays after the close because the skin was selected, not merely looked at.
    EXPECT_EQ(BodyColour(gun), Skin(skin)->Body);
}

TEST_F(SkinsPopupTest, APriceThatCannotBePaidShakesTheButtonAndChangesNothing) {
    const int skin = CoinSkin();
    const int price = static_cast<CurrencyPrice*>(Skin(skin)->Price())->Count;
    // One coin short is the nearest amount that must still be refused.
    Coins()->SetCount(price - 1);
    SkinsPopup* p = Open();
    ASSERT_NE(p, nullptr);
    // Taken after the popup opened, so the comparison at the end shows only what the refused
    // purchase did to the save.
    const std::string before = SaveSystem::LoadRaw("Skins");
    TapElement(p, skin);
    // The resting position has to be read before the tap sets the button moving.
    const Vector2 home = p->_buyButton->AnchoredPosition();
    Tap(CentreOf(p, "BuyButton"));
    Frames(3);
    EXPECT_NE(p->_buyButton->AnchoredPosition().x, home.x) << "the button shakes";
    Seconds(0.6f);
    // An exact comparison: the shake must restore the old position and leave no small offset that
    // could add up over several presses.
    EXPECT_EQ(p->_buyButton->AnchoredPosition().x, home.x) << "and comes back";
    EXPECT_EQ(Coins()->Count(), price - 1);
    EXPECT_FALSE(SkinsManager::IsSkinOpen(skin));
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 0);
    EXPECT_EQ(SaveSystem::LoadRaw("Skins"), before);
    EXPECT_EQ(SoundsPlaying("Upgrade_Successful"), 0);
}

TEST_F(SkinsPopupTest, AnOwnedSkinIsSelectedByTheButtonAndTheLabelFollows) {
    // Opened directly through the manager, so no price is involved and the button only has to
    // select.
    SkinsManager::OpenSkin(2);
    SkinsPopup* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->_buttonView->_text->GetText(), "Selected") << "the popup opens on the selected skin";
    TapElement(p, 2);
    EXPECT_EQ(p->_buttonView->_text->GetText(), "Select");
    Tap(CentreOf(p, "BuyButton"));
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 2);
    EXPECT_EQ(p->_buttonView->_text->GetText(), "Selected");
    EXPECT_TRUE(ElementOf(p, 2)->_selectedMark->ActiveSelf());
    EXPECT_FALSE(ElementOf(p, 0)->_selectedMark->ActiveSelf());
    // The lock follows ownership and the mark follows selection: skin 2 has lost its lock, while
    // skin 1 was never opened and keeps it.
    EXPECT_FALSE(ElementOf(p, 2)->_lock->ActiveSelf());
    EXPECT_TRUE(ElementOf(p, 1)->_lock->ActiveSelf());
}

TEST_F(SkinsPopupTest, ASkinWonByPlayReadsWinNLevelsAndIsOwnedOnceTheLevelsAreWon) {
    int skin = -1;
    // The loop stops at the first skin with a win requirement, as `skin` is then no longer
    // negative.
    for (int i = 0; i < SkinsManager::Config()->Count() && skin < 0; ++i)
        if (Skin(i)->RequiredWins() > 0) skin = i;
    ASSERT_GT(skin, 0);
    const int wins = Skin(skin)->RequiredWins();
    // One win below the requirement, saved before the opening so that the popup starts from it.
    SaveSystem::Save("WinsCount", std::to_string(wins - 1));
    SkinsPopup* p = Open();
    ASSERT_NE(p, nullptr);
    TapElement(p, skin);
    std::vector<engine::Text*> texts;
    ElementOf(p, skin)->GetComponentsInChildren(texts);
    bool shown = false;
    // One matching text is enough; the element may have other labels.
    for (engine::Text* t : texts) shown |= t->GetText() == "win " + std::to_string(wins) + " levels";
    EXPECT_TRUE(shown);
    Tap(CentreOf(p, "BuyButton"));
    EXPECT_FALSE(SkinsManager::IsSkinOpen(skin)) << "one win short";
    Tap(CentreOf(p, "CloseButton"));
    Seconds(0.5f);
    // The missing win is added while the popup is closed, so the skin has to be granted by the
    // next opening, without a press on the button.
    SaveSystem::Save("WinsCount", std::to_string(wins));
    p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(SkinsManager::IsSkinOpen(skin));
    EXPECT_FALSE(ElementOf(p, skin)->_lock->ActiveSelf());
    // Earning a skin only opens it; skin 0 stays selected.
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 0);
}

TEST_F(SkinsPopupTest, TheTabsShowOnePanelAtATimeAndTheShopsOfferOpensWithItsCondition) {
    SkinsPopup* p = Open();
    ASSERT_NE(p, nullptr);
    std::vector<ShopItemUI*> offers;
    // The flag includes inactive children. The shop panel is hidden at first, and its offer would
    // otherwise not be found.
    p->GetComponentsInChildren(offers, true);
    ASSERT_EQ(offers.size(), 1u);
    // The two panels are reached through known children: the parent of the scroll view and the
    // parent of the offer.
    engine::SceneObject* skinsTab =
        p->_scrollSnap->GetSceneObject()->GetTransform()->Parent()->GetSceneObject();
    engine::SceneObject* shopTab = offers[0]->GetTransform()->Parent()->GetSceneObject();
    EXPECT_TRUE(skinsTab->ActiveSelf());
    EXPECT_FALSE(shopTab->ActiveSelf());
    Tap(TabCentre(p, "ShopTabButton"));
    EXPECT_FALSE(skinsTab->ActiveSelf());
    EXPECT_TRUE(shopTab->ActiveSelf());
    EXPECT_TRUE(offers[0]->_locked->ActiveSelf()) << "three levels must be passed first";
    // Coins are in hand before the tap, so an offer that ignored its lock would have something to
    // take.
    Coins()->SetCount(1000);
    Tap(Centre(offers[0]));
    EXPECT_EQ(Coins()->Count(), 1000) << "a locked offer sells nothing";
    Tap(TabCentre(p, "SkinsTabButton"));
    EXPECT_TRUE(skinsTab->ActiveSelf());
    EXPECT_FALSE(shopTab->ActiveSelf());
}

TEST_F(SkinsPopupTest, TheStartPopupsSkinsButtonOpensThePopupAndEscapeClosesIt) {
    screen->OpenPopup<StartGamePopup>(nullptr, nullptr, false);
    Frames(2);
    Seconds(0.4f);
    StartGamePopup* start = Live<StartGamePopup>();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->OpenSkinButton->ActiveInHierarchy());
    Tap(CentreOf(start, "SkinsButton"));
    Frames(2);
    Seconds(0.4f);
    ASSERT_NE(Live<SkinsPopup>(), nullptr);
    // Two popups are open here, and the one key press may close only the upper one.
    engine::InputInjector::KeyDown(engine::KeyCode::Escape);
    Frames(1);
    engine::InputInjector::KeyUp(engine::KeyCode::Escape);
    Seconds(0.5f);
    EXPECT_EQ(Live<SkinsPopup>(), nullptr);
    // Compares the pointer, so a start popup that had been closed and opened again would not pass
    // unnoticed.
    EXPECT_EQ(Live<StartGamePopup>(), start) << "the start popup stays";
}

}  // namespace
