// The skins model over the shipped skins: the fresh install, look-ups by index with the fallback to
// the first listed look, bad saved records, buying and selecting, skins won by play, the skin
// reward and selector, the gun's switcher, and a purchase killed half way.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/events/EventDisposal.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/player/PlayerSkins.h"
#include "game/meta/Currency.h"
#include "game/meta/Rewards.h"
#include "game/meta/ShopItem.h"
#include "game/meta/Skins.h"
#include "game/persistence/SaveSystem.h"
#include "game/visual/VisualVariants.h"
#include "tests/game/meta/MetaFixture.h"
#include "tests/support/KillInTheMiddle.h"

namespace {

using namespace game;

// Tests the skins list, the saved record of opened and selected skins, and the objects that read
// or change it. Most tests use the shipped configuration and find a skin by its kind of price, so
// they do not depend on the order of the list. Coins and the win count decide what can be opened,
// and SkinsManager writes the result under the Skins key. Restart then shows whether that record,
// and not just the state in memory, is right. The last two tests follow a selection through to the
// gun's materials and stop a purchase half way.
class SkinsTest : public metatest::MetaTest {
  protected:
    void SetUp() override {
        MetaTest::SetUp();
        // The win count lives outside the fixture, so a value set by one test would otherwise
        // carry over into the next.
        metatest::Wins() = 0;
    }
    static SkinsConfig* Config() { return SkinsManager::Config(); }
    // Looked up on each call, so no test holds a currency pointer across a Restart.
    static Currency* Coins() { return engine::Resources::Load<Currency>("Currencies/Coins"); }
    // Returns the first skin in the list whose price is of the wanted kind: coins when true, wins
    // when false. It gives -1 when there is none. The price type is found by dynamic_cast, which
    // also passes over a null price.
    static int IndexPricedBy(bool coins) {
        for (int i = 0; i < Config()->Count(); ++i) {
            IPrice* p = Config()->GetSkin(i)->Price();
            if (coins ? dynamic_cast<CurrencyPrice*>(p) != nullptr
                      : dynamic_cast<GameProgressionPrice*>(p) != nullptr)
                return i;
        }
        return -1;
    }
    // The cast is unchecked, so the index must be that of a skin priced in coins, as
    // IndexPricedBy(true) returns.
    static int PriceOf(int i) { return static_cast<CurrencyPrice*>(Config()->GetSkin(i)->Price())->Count; }
};

TEST_F(SkinsTest, AFreshInstallOwnsAndWearsTheStartSkinAndTheShippedSkinsAreSound) {
    ASSERT_NE(Config(), nullptr);
    ASSERT_GE(Config()->Count(), 6);
    EXPECT_EQ(Config()->UnlockFromStartIndex, 0);
    // Nothing is saved until the first read. SelectedSkinIndex then creates the start record,
    // which is compared below as exact text.
    EXPECT_FALSE(SaveSystem::HasKey("Skins"));
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 0);
    EXPECT_EQ(SaveSystem::LoadRaw("Skins"),
              R"({"OpenedIndexes":[0],"NextItemProgress":0.0,"SelectedIndex":0})");
    // Every skin has a look under both variants, an icon, and a price of 300 … 2000 coins or of wins.
    const auto& visuals = VisualManager::Config()->_allVisualVatiantsInGame;
    ASSERT_EQ(visuals.size(), 2u);
    int coinSkins = 0, winSkins = 0;
    for (int i = 0; i < Config()->Count(); ++i) {
        SCOPED_TRACE(i);
        SkinData* classic = Config()->GetSkin(i, visuals[0].Get());
        SkinData* vivid = Config()->GetSkin(i, visuals[1].Get());
        ASSERT_TRUE(classic && vivid);
        // The two variants must be different assets, yet both lead back to the same index, since a
        // skin is identified by its place in the list and not by its look.
        EXPECT_NE(classic, vivid);
        EXPECT_TRUE(classic->Icon && vivid->Icon);
        EXPECT_FALSE(classic->Title.empty());
        EXPECT_EQ(Config()->GetSkinIndex(classic), i);
        EXPECT_EQ(Config()->GetSkinIndex(vivid), i);
        // The start skin is owned from the beginning, so its price is not checked.
        if (i == 0) continue;
        if (auto* c = dynamic_cast<CurrencyPrice*>(classic->Price())) {
            ++coinSkins;
            EXPECT_GE(c->Count, 300);
            EXPECT_LE(c->Count, 2000);
        } else {
            ASSERT_NE(dynamic_cast<GameProgressionPrice*>(classic->Price()), nullptr);
            ++winSkins;
        }
    }
    EXPECT_GE(coinSkins, 3);
    EXPECT_GE(winSkins, 1);
}

TEST_F(SkinsTest, LookUpsGoByIndexAndAMissingVariantFallsBackToTheClassicLookWithAWarning) {
    // A list of two skins: the first has a look for both variants, the second only for Classic. It
    // is written before the first Config call so that this list is the one loaded.
    Write("Configs/SkinsConfig", R"({"$type": "SkinsConfig", "UnlockedSkinsByGameProgress": [
      {"SkinVariantsByVisual": [{"Visual": "Visuals/Classic", "Skin": "Skins/Classic/Standard"},
                                {"Visual": "Visuals/Vivid", "Skin": "Skins/Vivid/Standard"}]},
      {"SkinVariantsByVisual": [{"Visual": "Visuals/Classic", "Skin": "Skins/Classic/Mint"}]}]})");
    auto* classic = Load<VisualData>("Visuals/Classic");
    auto* vivid = Load<VisualData>("Visuals/Vivid");
    auto* mint = Load<SkinData>("Skins/Classic/Mint");
    EXPECT_EQ(Config()->GetSkin(0, vivid), Load<SkinData>("Skins/Vivid/Standard"));
    metatest::LogCapture log;
    EXPECT_EQ(Config()->GetSkin(1, classic), mint);
    // Skin 1 has no Vivid entry, so its first listed look, Mint, is returned and a warning names
    // the missing variant.
    EXPECT_EQ(Config()->GetSkin(1, vivid), mint) << "no Vivid look: the Classic one, never a throw";
    EXPECT_NE(log.Text().find("Visual not found: Vivid"), std::string::npos) << log.Text();
    // From here on, calls that name no variant use Vivid. The full list then mixes a Vivid look
    // for skin 0 with the fallback for skin 1.
    VisualManager::SetSelectedVisual(vivid);
    EXPECT_EQ(Config()->GetAllSkins(),
              (std::vector<SkinData*>{Load<SkinData>("Skins/Vivid/Standard"), mint}));
    EXPECT_EQ(Config()->GetSkin(5), nullptr) << "past the list";
    // Gold exists as an asset but is not in this short list. It gives -1 and a warning with its
    // name, and a null skin gives -1 as well.
    EXPECT_EQ(Config()->GetSkinIndex(Load<SkinData>("Skins/Classic/Gold")), -1);
    EXPECT_NE(log.Text().find("Skin not found: Gold"), std::string::npos);
    EXPECT_EQ(Config()->GetSkinIndex(nullptr), -1);
}

TEST_F(SkinsTest, ABadSavedRecordReadsAsTheStartRecordWithAWarningAndIsNotWritten) {
    struct Case {
        const char* name;
        // Three of these records are well-formed JSON with a bad selection. Being listed as opened
        // is not enough: 99 and -1 are both listed, but lie outside the skins list.
        const char* raw;
    } cases[] = {
        {"unreadable", "{not json"},
        {"of another kind", "[1, 2]"},
        {"selected not opened", R"({"OpenedIndexes":[0],"NextItemProgress":0,"SelectedIndex":3})"},
        {"selected past the list", R"({"OpenedIndexes":[0,99],"NextItemProgress":0,"SelectedIndex":99})"},
        {"selected below 0", R"({"OpenedIndexes":[0,-1],"NextItemProgress":0,"SelectedIndex":-1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSystem::SaveRaw("Skins", c.raw);
        // Compared with the stored text after loading, so any rewrite of the record shows up.
        const std::string stored = SaveSystem::LoadRaw("Skins");
        Restart();
        metatest::LogCapture log;
        EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 0);
        EXPECT_TRUE(SkinsManager::IsSkinOpen(0));
        // One record selects skin 3 without having opened it. Falling back to the start record
        // must not open that skin along the way.
        EXPECT_FALSE(SkinsManager::IsSkinOpen(3));
        EXPECT_NE(log.Text().find("'Skins'"), std::string::npos) << log.Text();
        EXPECT_EQ(SaveSystem::LoadRaw("Skins"), stored) << "the load never writes";
    }
    // A sound record is read as it stands.
    SaveSystem::SaveRaw("Skins", R"({"OpenedIndexes":[0,2],"NextItemProgress":0.5,"SelectedIndex":2})");
    Restart();
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 2);
    EXPECT_FLOAT_EQ(SkinsManager::NextSkinProgress(), 0.5f);
}

TEST_F(SkinsTest, BuyingPaysOnceOpensAndSelectsAndWithoutTheCoinsNothingChanges) {
    const int skin = IndexPricedBy(true);
    const int price = PriceOf(skin);
    std::vector<SkinData*> announced;
    EventDisposal d;
    // The listener is registered with this as its owner, which is what the removal at the end of
    // the test goes by.
    SkinsManager::SelectedSkinChange.Add(engine::Delegate<void(SkinData*)>::FromCallable(
        [&announced](SkinData* s) { announced.push_back(s); }, this));
    // One coin short, the closest balance that must still be refused.
    Coins()->SetCount(price - 1);
    // This read also creates the start record, so the text taken next is a real record to compare
    // with after the refusal.
    ASSERT_EQ(SkinsManager::SelectedSkinIndex(), 0);
    const std::string before = SaveSystem::LoadRaw("Skins");
    EXPECT_FALSE(SkinsManager::CanBuySkin(skin));
    EXPECT_FALSE(SkinsManager::TryBuySkin(skin));
    EXPECT_EQ(Coins()->Count(), price - 1);
    EXPECT_EQ(SaveSystem::LoadRaw("Skins"), before);
    EXPECT_TRUE(announced.empty());

    // Five coins above the price, so exactly 5 must remain. A buyer charged twice or not at all
    // would show a different balance.
    Coins()->SetCount(price + 5);
    EXPECT_TRUE(SkinsManager::TryBuySkin(skin));
    EXPECT_EQ(Coins()->Count(), 5);
    EXPECT_TRUE(SkinsManager::IsSkinOpen(skin));
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), skin);
    EXPECT_EQ(announced, std::vector<SkinData*>{Config()->GetSkin(skin)});
    // Enough coins for two purchases, so the refusal can only come from the skin being open
    // already.
    Coins()->SetCount(price * 2);
    EXPECT_FALSE(SkinsManager::TryBuySkin(skin)) << "an opened skin is not sold again";
    EXPECT_EQ(Coins()->Count(), price * 2);

    // Selecting: an owned skin only.
    EXPECT_TRUE(SkinsManager::SelectSkin(0));
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 0);
    // A skin that is won by play has not been opened here, and 99 is past the list. Both are
    // refused and the selection stays at 0.
    EXPECT_FALSE(SkinsManager::SelectSkin(IndexPricedBy(false)));
    EXPECT_FALSE(SkinsManager::SelectSkin(99));
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 0);
    SkinsManager::OpenSkin(skin);  // opening twice leaves one entry
    EXPECT_EQ(SkinsManager::Data().OpenedIndexes, (std::vector<int>{0, skin}));
    Restart();
    EXPECT_EQ(SkinsManager::Data().OpenedIndexes, (std::vector<int>{0, skin}));
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 0);
    // The listener holds a reference to the local list of announced skins, so it must be gone
    // before that list is destroyed at the end of the test.
    SkinsManager::SelectedSkinChange.RemoveAllOf(this);
}

TEST_F(SkinsTest, ASkinWonByPlayOpensOnceThePlayerHasWonItsLevelsAndItsProgressIsSaved) {
    const int skin = IndexPricedBy(false);
    ASSERT_GT(skin, 0);
    const int wins = Config()->GetSkin(skin)->RequiredWins();
    // At least two wins are needed so that one win short still leaves some progress above 0 to
    // measure.
    ASSERT_GT(wins, 1);
    metatest::Wins() = wins - 1;
    // Returns how many skins the call opened: 0 while one win is missing, 1 when the count is
    // reached, and 0 again once there is nothing new.
    EXPECT_EQ(SkinsManager::OpenEarnedSkins(), 0);
    EXPECT_FALSE(SkinsManager::IsSkinOpen(skin));
    EXPECT_FALSE(SkinsManager::TryBuySkin(skin));
    // Progress is the share of the needed wins. If a skin needed 5, then 4 wins would read as 4 /
    // 5 = 0.8.
    EXPECT_NEAR(SkinsManager::NextSkinProgress(), static_cast<float>(wins - 1) / wins, 1e-5);
    metatest::Wins() = wins;
    EXPECT_EQ(SkinsManager::OpenEarnedSkins(), 1);
    EXPECT_TRUE(SkinsManager::IsSkinOpen(skin));
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 0) << "opened, not worn";
    EXPECT_EQ(SkinsManager::OpenEarnedSkins(), 0);
    EXPECT_EQ(Coins()->Count(), 0);
}

TEST_F(SkinsTest, TheSkinRewardOpensItsSkinAndTheShopSelectorWearsAnOpenedOne) {
    auto* crimson = Load<SkinData>("Skins/Classic/Crimson");
    const int index = Config()->GetSkinIndex(crimson);
    UnlockSkin reward;
    reward.SkinData = crimson;
    EXPECT_TRUE(reward.IsLocked());
    SkinSelect select;
    select.Skin = crimson;
    // Select is tried before the skin is opened and must do nothing. The same call works after the
    // reward has been taken.
    select.Select();
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), 0) << "a closed skin is not worn";
    reward.TakeReward();
    EXPECT_FALSE(reward.IsLocked());
    EXPECT_TRUE(SkinsManager::IsSkinOpen(index));
    // Taking the reward opens the skin but does not put it on; wearing it takes a separate Select.
    EXPECT_FALSE(select.IsSelected());
    select.Select();
    EXPECT_TRUE(select.IsSelected());
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), index);
    // A skin the configuration does not hold is skipped (warned), not a throw.
    UnlockSkin stray;
    // No skin was set on this reward, so there is nothing to find in the list and it stays locked.
    stray.TakeReward();
    EXPECT_TRUE(stray.IsLocked());
    // The shop's offer of the same skin pays and opens it once its condition is met.
    auto* offer = Load<ShopItem>("Shop/Bandana");
    // Only the link is checked: the offer's reward must point to the same skin asset. Nothing is
    // bought here.
    EXPECT_EQ(static_cast<UnlockSkin*>(offer->Product.Reward())->SkinData.Get(), crimson);
}

TEST_F(SkinsTest, TheGunsSwitcherCyclesItsContainersAndRecoloursTheGunFromTheSelectedSkin) {
    auto* player = Load<engine::SceneObject>("Prefabs/Player/Player");
    // The switcher keeps an index under a key of its own. It is set to a value that disagrees with
    // the skins record, to show which of the two wins when the gun is created.
    SaveSystem::Save<int32_t>(PlayerSkins::SkinIDKey, 42);  // no container has it
    SkinsManager::OpenSkin(2);
    SkinsManager::SetSelectedSkinIndex(2);
    engine::SceneObject* copy = engine::Instantiate(player);
    // A frame is run so that the new copy has started up before its state is read.
    Frames(1);
    PlayerSkins* skins = copy->GetComponentInChildren<PlayerSkins>();
    ASSERT_NE(skins, nullptr);
    ASSERT_EQ(skins->containers.size(), static_cast<size_t>(Config()->Count()));
    EXPECT_EQ(skins->selectedIndex, 2) << "the skins record decides";
    // The switcher's own key is brought into line with the skins record, from 42 to 2.
    EXPECT_EQ(SaveSystem::Load<int32_t>(PlayerSkins::SkinIDKey, -1), 2);
    SkinData* cobalt = Config()->GetSkin(2);
    EXPECT_EQ(skins->_bodyRenderers[0]->SharedMaterial()->GetColor(), cobalt->Body);
    EXPECT_EQ(skins->_accentRenderers[0]->SharedMaterial()->GetColor(), cobalt->Accent);
    for (auto& r : skins->_darkRenderers) EXPECT_EQ(r->SharedMaterial()->GetColor(), cobalt->Dark);
    FillIndicator* fill = skins->_fillIndicator.Get();
    fill->Init(10, 10);
    EXPECT_EQ(fill->_meshIndicators[0]->SharedMaterial()->GetColor(), cobalt->LightLow);
    EXPECT_EQ(fill->_meshIndicators[9]->SharedMaterial()->GetColor(), cobalt->LightHigh);
    // The prefab's material must keep its colour, which means the copy is painted through
    // materials of its own. Painting the shared one would recolour whatever else uses it.
    EXPECT_NE(Load<engine::Material>("Prefabs/Player/Materials/GunBody")->GetColor(), cobalt->Body)
        << "the shared material is left alone";
    // Cycling wraps both ways; the gun shows each container's skin.
    skins->selectedIndex = static_cast<int>(skins->containers.size()) - 1;
    skins->NextSkin();
    EXPECT_EQ(skins->selectedIndex, 0);
    EXPECT_EQ(skins->_bodyRenderers[0]->SharedMaterial()->GetColor(), Config()->GetSkin(0)->Body);
    skins->PreviousSkin();
    EXPECT_EQ(skins->selectedIndex, static_cast<int>(skins->containers.size()) - 1);
    // A selection made elsewhere (the popup) shows at once; the visual variant changes the look.
    SkinsManager::SelectSkin(2);
    EXPECT_EQ(skins->selectedIndex, 2);
    // The skin index stays at 2 while the variant changes, so the gun goes from one look of Cobalt
    // to the other.
    VisualManager::SetSelectedVisual(Load<VisualData>("Visuals/Vivid"));
    EXPECT_EQ(skins->_bodyRenderers[0]->SharedMaterial()->GetColor(),
              Load<SkinData>("Skins/Vivid/Cobalt")->Body);
}

TEST_F(SkinsTest, APurchaseKilledInTheMiddleNeverTakesTheCoinsWithoutTheSkin) {
    const int skin = IndexPricedBy(true);
    const int price = PriceOf(skin);
    // Exactly the price, so a completed purchase leaves 0 and an undone one leaves the full
    // amount, with no value in between to interpret.
    Coins()->SetCount(price);
    ASSERT_EQ(SkinsManager::SelectedSkinIndex(), 0);  // the record exists before the fork
    testsupport::KillInTheMiddle(DataDir(), [skin] {
        // The coins are taken first; the child stops right after, inside the purchase.
        Coins()->CountChanged.Add(engine::Delegate<void(int)>::FromCallable(
            [](int) { game::EventManager::Invoke(game::EventKey("Stop")); }));
        SkinsManager::TryBuySkin(skin);
    });
    // The parent's memory was not touched by the child. Only a reload shows what the child left on
    // disk.
    Restart();
    EXPECT_EQ(Coins()->Count(), price) << "no coins taken";
    EXPECT_FALSE(SkinsManager::IsSkinOpen(skin));
    // The interrupted attempt must not block a later one: the same purchase now goes through.
    EXPECT_TRUE(SkinsManager::TryBuySkin(skin));
    EXPECT_EQ(Coins()->Count(), 0);
    // A second reload checks that the finished purchase was saved as a whole, with the coins gone
    // and the skin both open and selected.
    Restart();
    EXPECT_TRUE(SkinsManager::IsSkinOpen(skin));
    EXPECT_EQ(SkinsManager::SelectedSkinIndex(), skin);
    EXPECT_EQ(Coins()->Count(), 0);
}

}  // namespace
