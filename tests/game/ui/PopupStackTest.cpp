// The popup framework: lookup in the call, creation one frame later above a dark background,
// the two stacks under out-of-order closing, one close and one click, and the background's tap.
#include "game/ui/BaseScreen.h"
#include "game/ui/GamePopups.h"
#include "tests/game/ui/PopupTestSupport.h"

using namespace engine;
using namespace game;

namespace {
using PopupStackTest = popuptest::PopupFixture;
}

TEST_F(PopupStackTest, AnUnknownNameFailsInTheCallNamingItAndCreatesNothing) {
    try {
        screen->OpenPopup<Popup>("NoSuchPopup");
        FAIL() << "expected an error";
    } catch (const PopupError& e) {
        EXPECT_STREQ(e.what(), "Popup With Name NoSuchPopup not exist in config");
    }
    EXPECT_EQ(screen->PendingOpenings(), 0);
    Frames(2);
    EXPECT_TRUE(screen->CurrentPopupsP().empty());
    EXPECT_EQ(screen->PanelCount(), 0u);
}

TEST_F(PopupStackTest, APopupIsCreatedOneFrameLaterAboveItsBackgroundAndShowsThroughItsRoot) {
    std::vector<std::string> order;
    BaseScreen::PopupOpened.Add(
        Delegate<void(Popup*)>::FromCallable([&order](Popup*) { order.push_back("PopupOpened"); }, this));
    LosePopup* opened = nullptr;
    screen->OpenPopup<LosePopup>("LosePopup", [&](LosePopup* p) {
        order.push_back("onOpened");
        opened = p;
        EXPECT_EQ(p->ParentScreen(), screen);
        EXPECT_NE(BaseScreen::CurrentBackground(), nullptr) << "the background exists first";
    });
    EXPECT_EQ(Live<LosePopup>(), nullptr) << "nothing is created in the call";
    EXPECT_EQ(screen->PendingOpenings(), 1);
    Frames(1);
    BaseScreen::PopupOpened.RemoveAllOf(this);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"onOpened", "PopupOpened"}));
    ASSERT_EQ(screen->CurrentPopupsP().size(), 1u);
    EXPECT_EQ(screen->PanelCount(), 1u);
    // Drawn above the background: created after it under the same parent.
    Transform* parent = opened->GetTransform()->Parent();
    ASSERT_EQ(parent, BaseScreen::CurrentBackground()->GetTransform()->Parent());
    EXPECT_EQ(parent->Children().back(), opened->GetTransform());
    int opens = 0;
    opened->Callbacks.Opened.AddListener(Delegate<void()>::FromCallable([&opens] { ++opens; }));
    Seconds(0.5f);
    EXPECT_TRUE(opened->Root()->IsActive());
    EXPECT_EQ(opens, 1) << "Opened when the show effect ended";
}

TEST_F(PopupStackTest, ClosingAPopupThatIsNotOnTopTakesTheTopEntriesAndKeepsTheStacksBalanced) {
    screen->OpenPopup<LosePopup>("LosePopup");
    screen->OpenPopup<PausePopup>("PausePopup");
    screen->OpenPopup<SettingsPopup>("SettingsPopup");
    Frames(1);
    ASSERT_EQ(screen->CurrentPopupsP().size(), 3u);
    Ref<Popup> lose = screen->CurrentPopupsP()[0], pause = screen->CurrentPopupsP()[1],
               settings = screen->CurrentPopupsP()[2];
    Seconds(0.3f);
    lose->Close();
    EXPECT_EQ(screen->CurrentPopupsP().size(), 2u);
    EXPECT_EQ(screen->PanelCount(), 2u);
    EXPECT_EQ(screen->CurrentPopupsP().back().Get(), pause.Get()) << "the top entry went, not the closed one";
    Seconds(0.5f);
    EXPECT_FALSE(lose) << "the closed popup is gone after its hide effect";
    EXPECT_TRUE(settings) << "the top popup stays on screen, off the stack";
    // Closing from the top again takes one entry of each stack per close.
    screen->CloseCurrentPopup();
    EXPECT_EQ(screen->CurrentPopupsP().size(), 1u);
    EXPECT_EQ(screen->PanelCount(), 1u);
    Seconds(0.5f);
    EXPECT_FALSE(pause);
    settings->Close();
    EXPECT_EQ(screen->CurrentPopupsP().size(), 0u);
    Seconds(0.5f);
    EXPECT_FALSE(settings);
}

TEST_F(PopupStackTest, CloseTwiceInOneFrameClosesOnceWithOneClick) {
    int closed = 0;
    screen->OpenPopup<LosePopup>(
        "LosePopup", nullptr, [&closed] { ++closed; }, true);
    Frames(1);
    Seconds(1.0f);  // the start effect and any earlier sound are over
    LosePopup* p = Live<LosePopup>();
    ASSERT_NE(p, nullptr);
    p->Close();
    p->Close();
    screen->CloseCurrentPopup();
    EXPECT_EQ(SoundsPlaying("Click"), 1);
    Seconds(0.5f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Live<LosePopup>(), nullptr);
    EXPECT_EQ(screen->PanelCount(), 0u);
}

TEST_F(PopupStackTest, ATapOnTheDarkBackgroundClosesOnlyPopupsThatAllowIt) {
    // The start popup allows it: the tap starts play as its own button would.
    screen->OpenStartGame();
    Frames(1);
    Seconds(0.4f);
    Tap({20, 480});
    Seconds(0.4f);
    EXPECT_EQ(Count("StartGame"), 1);
    EXPECT_EQ(Live<StartGamePopup>(), nullptr);
    screen->OpenStartGame();
    Frames(1);
    Seconds(0.4f);
    Tap(CentreOf(Live<StartGamePopup>(), "PlayButton"));
    Seconds(0.4f);
    EXPECT_EQ(Count("StartGame"), 2);

    // The lose popup does not: only its button leads on.
    screen->OpenLosePopup();
    Frames(1);
    Seconds(0.4f);
    Tap({20, 480});
    Seconds(0.4f);
    ASSERT_NE(Live<LosePopup>(), nullptr);
    Tap(CentreOf(Live<LosePopup>(), "RestartButton"));
    Seconds(0.4f);
    EXPECT_EQ(Live<LosePopup>(), nullptr);
    EXPECT_EQ(Count("Restart"), 1);
}

// Listeners of PopupOpened find the new popup already on top of the stack.
TEST_F(PopupStackTest, PopupOpenedIsRaisedWithThePopupAlreadyOnTopOfTheStack) {
    std::vector<bool> onTop;
    BaseScreen::PopupOpened.Add(Delegate<void(Popup*)>::FromCallable(
        [&](Popup* p) {
            const auto& stack = screen->CurrentPopupsP();
            onTop.push_back(!stack.empty() && stack.back().Get() == p);
        },
        this));
    screen->OpenPopup<LosePopup>("LosePopup");
    screen->OpenPopup<PausePopup>("PausePopup");
    Frames(1);
    BaseScreen::PopupOpened.RemoveAllOf(this);
    EXPECT_EQ(onTop, (std::vector<bool>{true, true}));
}

// The dark background goes with its popup: it stops taking taps at the close and is removed once
// it has faded, so a tap where it lay reaches what is under it.
TEST_F(PopupStackTest, TheDarkBackgroundStopsTakingTapsAtTheCloseAndIsRemovedAfterItsFade) {
    screen->OpenPopup<LosePopup>("LosePopup", nullptr, nullptr, true);
    Frames(1);
    Seconds(0.4f);
    Ref<PopupBackground> bg(BaseScreen::CurrentBackground());
    ASSERT_TRUE(bg);
    ASSERT_NE(bg->CanvasGroup(), nullptr);
    EXPECT_TRUE(bg->CanvasGroup()->BlocksRaycasts());
    Live<LosePopup>()->Close();
    ASSERT_TRUE(bg) << "it fades out first";
    EXPECT_FALSE(bg->CanvasGroup()->BlocksRaycasts());
    Seconds(0.5f);
    EXPECT_FALSE(bg) << "removed with its popup";
    EXPECT_EQ(Live<LosePopup>(), nullptr);
}
