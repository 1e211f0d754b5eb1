// Upgrade holders and their typed containers, the currency tracker in a scene, the saved counter
// condition, the lock component and the purchase feedback of the shop handler.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "MetaFixture.h"
#include "engine/core/SceneObject.h"
#include "game/meta/CurrencyTracker.h"
#include "game/meta/ShopItem.h"
#include "game/meta/Unlocks.h"
#include "game/meta/Upgrades.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/VariableTracker.h"

namespace {

using namespace game;

// A second concrete upgrade type, sharing only the Upgrade base with UpgradeExample, so a holder's
// list can be made mixed.
class OtherUpgrade : public Upgrade {
  public:
    SS_CLASS(OtherUpgrade, Upgrade)
    SS_FIELDS()
    const char* DisplayName() const override { return "Other"; }
};

class MetaPiecesTest : public metatest::MetaTest {};

TEST_F(MetaPiecesTest, TheIndexRuleOfEveryHolder) {
    struct Case {
        int64_t value;
        int count;
        bool looped;
        int expected;
    };
    // Without looping the value is clamped to 0..count - 1, so 5 of 3 gives 2 and -1 gives 0. With
    // looping it is taken modulo count - 1 and kept non-negative: 7 of 4 is 7 % 3 = 1, and -4 of 4
    // is -1 + 3 = 2. Counts of 1 and 0 would make that divisor zero or negative and must give 0.
    const Case cases[] = {
        {5, 3, false, 2},
        {-1, 3, false, 0},
        {1, 3, false, 1},
        {2, 3, true, 0},
        {-1, 3, true, 1},
        {3, 4, true, 0},
        {7, 4, true, 1},
        {-4, 4, true, 2},
        {1, 2, true, 0},
        {5, 1, true, 0},
        {3, 0, true, 0},
        {3, 0, false, 0},
        {INT_MAX, 5, true, static_cast<int>(INT_MAX % 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpgradeIndexRule::Apply(c.value, c.count, c.looped), c.expected)
            << c.value << " of " << c.count << (c.looped ? " looped" : "");
}

TEST_F(MetaPiecesTest, HoldersAnnounceEverySetAndContainersSeeThemTyped) {
    auto* go = engine::SceneObject::Create("Gun");
    auto* mono = go->AddComponent<MonoUpgrades>();
    for (int d : {1, 2, 3}) {
        auto u = std::make_unique<UpgradeExample>();
        u->Damage = d;
        mono->_upgrades.emplace_back(std::move(u));
    }
    // The typed container is a view over the holder's list, and it can be made here because all
    // three entries are UpgradeExample.
    auto container = mono->GetContainer<UpgradeExample>();
    std::vector<int> seen;
    container->TypedUpgraded.Add(engine::Delegate<void(UpgradeExample*)>::FromCallable(
        [&](UpgradeExample* u) { seen.push_back(u->Damage); }));
    // Index 5 is clamped to 2, whose Damage is 3. The later -1 is clamped to 0, whose Damage is 1,
    // which gives the expected 3, 3, 1.
    container->SetCurrentUpgradeIndex(5);
    container->SetCurrentUpgradeIndex(2);  // no change: announced all the same
    container->SetCurrentUpgradeIndex(-1);
    EXPECT_EQ(seen, (std::vector<int>{3, 3, 1}));
    EXPECT_EQ(container->TypedUpgrades.size(), 3u);

    // One entry of another type is enough for a new typed container to be refused with an
    // exception, rather than handed out with that entry skipped.
    mono->_upgrades.emplace_back(std::make_unique<OtherUpgrade>());
    EXPECT_THROW(mono->GetContainer<UpgradeExample>(), std::invalid_argument);

    // The vector gets its full size before any address is taken, because growing it later would
    // leave the pointers in ptrs dangling. It is also declared before the holder, so it outlives
    // it.
    std::vector<UpgradeExample> records(3);
    std::vector<UpgradeExample*> ptrs;
    for (int i = 0; i < 3; ++i) {
        records[i].Damage = 10 * i;
        ptrs.push_back(&records[i]);
    }
    // The constructor applies the same index rule as the setter: 7 looped over three entries is 7
    // % 2 = 1.
    Upgrades<UpgradeExample> plain(ptrs, 7, true);
    EXPECT_EQ(plain.CurrentUpgradeIndex(), 1);
    // No record has a Damage of -1, so a last value of 0 can only come from the delegate being
    // called.
    int last = -1;
    plain.Upgraded.Add(
        engine::Delegate<void(UpgradeExample*)>::FromCallable([&](UpgradeExample* u) { last = u->Damage; }));
    plain.SetCurrentUpgradeIndex(2);
    EXPECT_EQ(last, 0) << "looped over 3: 2 is 0";
}

TEST_F(MetaPiecesTest, TheCurrencyTrackerFeedsTrackedVariables) {
    Write("Currencies/Gold", metatest::CurrencyJson("Currency", 40));
    auto* gold = Load<Currency>("Currencies/Gold");
    auto* go = engine::SceneObject::Create("Trackers");
    // The object stays inactive while the tracker is filled in, so the component first becomes
    // active with its prefix and its list already in place.
    go->SetActive(false);
    auto* tracker = go->AddComponent<CurrencyTracker>();
    tracker->KeyPrefix = "Currency.";
    tracker->Currencies.resize(2);
    // Both entries watch the same currency. The first is tracked under the asset's own name, as
    // Currency.Gold, and the second under its custom name, as Currency.Purse.
    tracker->Currencies[0].Currency.Reset(gold);
    tracker->Currencies[1].Currency.Reset(gold);
    tracker->Currencies[1].isUseCustomName = true;
    tracker->Currencies[1].name = "Purse";
    go->SetActive(true);
    // One frame has to pass for the starting count of 40 to reach the tracked variables.
    Frames(1);
    VariableData d = VariableTracker::GetDataAnyWay("Currency.Gold");
    EXPECT_EQ(d.CurrentIntValue, 40);
    gold->SetCount(100);
    // The drop from 100 to 70 changes the current value only: the maximum stays at 100 and the
    // added total ignores decreases.
    gold->SetCount(70);
    d = VariableTracker::GetDataAnyWay("Currency.Purse");
    EXPECT_EQ(d.CurrentIntValue, 70);
    EXPECT_EQ(d.MaxIntValue, 100);
    EXPECT_EQ(d.AddIntValue, 100) << "40 at the first frame, then +60";
    // Tracked variables are saved under their key with the prefix Analytics. in front.
    EXPECT_TRUE(SaveSystem::HasKey("Analytics.Currency.Gold"));
    go->SetActive(false);
    gold->SetCount(5);
    EXPECT_EQ(VariableTracker::GetDataAnyWay("Currency.Gold").CurrentIntValue, 70) << "not while disabled";
}

TEST_F(MetaPiecesTest, TheSavedCounterIsMetOneBeforeItsCountAndStaysText) {
    Conditions::SavedCounterCondition c;
    c._prefsKey = "Counter.Tutorial";
    c.RequiredCount = 3;
    // Nothing is saved yet, so the counter starts from 0. With RequiredCount 3 the threshold is 2:
    // one Process gives 1, still short, and the second gives 2.
    EXPECT_FALSE(c.IsMet());
    c.Process();
    EXPECT_FALSE(c.IsMet());
    c.Process();
    EXPECT_TRUE(c.IsMet()) << "met from RequiredCount - 1 on";
    EXPECT_EQ(SaveSystem::Load("Counter.Tutorial", ""), "2");
    c.Clear();
    EXPECT_FALSE(c.IsMet());
    // Text that is not a number reads as a count of 0 instead of failing.
    SaveSystem::Save("Counter.Tutorial", std::string("lots"));
    EXPECT_EQ(c.Counter(), 0);
}

// Counts its calls, so a test can tell a repeated firing from a single one.
class ActionProbe : public ActionBase {
  public:
    SS_CLASS(ActionProbe, ActionBase)
    SS_FIELDS()
    void Fire() override { ++fired; }
    int fired = 0;
};

TEST_F(MetaPiecesTest, ALockFiresItsActionOnlyOnAChange) {
    auto* go = engine::SceneObject::Create("Lock");
    go->SetActive(false);
    auto* locked = go->AddComponent<ActionProbe>();
    auto* unlocked = go->AddComponent<ActionProbe>();
    auto* lock = go->AddComponent<MonoUnlock>();
    lock->IsLockedAtStart = true;
    lock->callbacks._locked.Reset(locked);
    lock->callbacks._unlocked.Reset(unlocked);
    // Activation applies IsLockedAtStart and fires the locked action once, so the callbacks must
    // be set before this line.
    go->SetActive(true);
    EXPECT_EQ(locked->fired, 1);
    lock->Lock();
    EXPECT_EQ(locked->fired, 1) << "already locked";
    lock->Unlock();
    // The second Unlock finds the state unchanged and fires nothing, so the count stays at 1.
    lock->Unlock();
    EXPECT_EQ(unlocked->fired, 1);
    EXPECT_FALSE(lock->IsLocked());
}

TEST_F(MetaPiecesTest, TheShippedShopItemsLoadAndTheLadderSellsForCoins) {
    for (const char* path : {"Shop/GunDamage", "Shop/DailyCoins", "Shop/Bandana"})
        EXPECT_NE(engine::Resources::LoadChecked(path), nullptr) << path;
    auto* coins = Load<Currency>("Currencies/Coins");
    EXPECT_EQ(coins->Count(), 0);
    auto* ladder = Load<ShopItem>("Shop/GunDamage");
    EXPECT_FALSE(ShopHandler::TryBuy(*ladder));
    // Exactly 100 coins are enough and leave 0, so the first step of the ladder costs 100. The
    // attempt before it, with no coins, had to fail.
    coins->SetCount(100);
    EXPECT_TRUE(ShopHandler::TryBuy(*ladder));
    EXPECT_EQ(coins->Count(), 0);
    // The cast is unchecked and relies on this shop item holding UpgradeExample entries.
    EXPECT_EQ(static_cast<UpgradeExample*>(ladder->CurrentUpgrade())->Damage, 15);
    auto* daily = Load<ShopItem>("Shop/DailyCoins");
    // The balance is 0 here, so the final count is the sum of eight payouts. The eighth repeats
    // the seventh amount of 500, which shows that the item stays on its last step once its steps
    // run out.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(daily->TryBuy());
    EXPECT_EQ(coins->Count(), 50 + 75 + 100 + 150 + 200 + 300 + 500 + 500);
}

}  // namespace
