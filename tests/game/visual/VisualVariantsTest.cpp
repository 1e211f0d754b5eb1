// The visual variants of the shipped configuration: the next variant wraps round the list, a
// saved choice outside it falls back to the start variant, and the saved lock reads in any case.
#include "game/persistence/SaveSystem.h"
#include "game/visual/VisualVariants.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

class VisualVariantsTest : public GameplayFixture {};

TEST_F(VisualVariantsTest, TheNextVariantWrapsRoundTheListAndABadSavedChoiceShowsTheStartOne) {
    VisualConfig* config = VisualManager::Config();
    ASSERT_NE(config, nullptr);
    const auto& all = config->_allVisualVatiantsInGame;
    ASSERT_GE(all.size(), 2u);
    VisualData* start = config->_selectedFromStart.Get();
    EXPECT_EQ(VisualManager::SelectedVisual(), start) << "nothing saved: the start variant";
    struct Case {
        int saved;         // the saved index before NextVisual
        size_t shownThen;  // the index NextVisual selects
    };
    const int last = static_cast<int>(all.size()) - 1;
    for (Case c : {Case{0, 1}, Case{last, 0}, Case{-1, 1}, Case{last + 5, 1}}) {
        SaveSystem::Save<int32_t>(VisualManager::SelectedKey, c.saved);
        VisualManager::NextVisual();
        EXPECT_EQ(VisualManager::SelectedVisual(), all[c.shownThen].Get()) << "from saved " << c.saved;
        EXPECT_EQ(SaveSystem::Load<int32_t>(VisualManager::SelectedKey, -9),
                  static_cast<int32_t>(c.shownThen));
    }
}

TEST_F(VisualVariantsTest, TheSavedLockReadsTrueInAnyCaseAndAnythingElseAsUnlocked) {
    UnlockableVisualData v;
    v.ID = "TestSkin";
    struct Case {
        const char* saved;  // null: nothing saved
        bool lockedAtStart, locked;
    };
    for (Case c : {Case{nullptr, true, true}, Case{nullptr, false, false}, Case{"True", false, true},
                   Case{"true", false, true}, Case{"TRUE", false, true}, Case{"False", true, false},
                   Case{"yes", true, false}, Case{"", true, false}}) {
        SaveSystem::DeleteKey("TestSkin_locked");
        if (c.saved) SaveSystem::Save<std::string>("TestSkin_locked", c.saved);
        v.IsLockedAtStart = c.lockedAtStart;
        EXPECT_EQ(v.IsLocked(), c.locked) << (c.saved ? c.saved : "(none)") << " start " << c.lockedAtStart;
    }
    v.SetIsLocked(false);
    EXPECT_EQ(SaveSystem::Load<std::string>("TestSkin_locked", "?"), "False");
    v.SetIsLocked(true);
    EXPECT_EQ(SaveSystem::Load<std::string>("TestSkin_locked", "?"), "True");
}

}  // namespace
