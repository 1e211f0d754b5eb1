// Shop items in each mode (single, series, upgrade ladder), their saved indexes, the unlock model
// with its one-time reward, load errors for bad designer values, and saved records edited by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MetaFixture.h"
#include "engine/prefs/Preferences.h"
#include "game/meta/ShopItem.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/VariableTracker.h"

namespace {

using namespace game;
using engine::Preferences;
using metatest::LogCapture;

// Tests shop items by writing small JSON assets, loading them, buying from them and reading back
// the gold balance and the saved keys. The string helpers nest: a price goes into a rung and rungs
// into a ladder, while products go into a series, and the fixture's Item writes the result under
// Shop/ and loads it. Gold starts at 1000, so a purchase shows as a change from that balance.
// After Restart a test loads its assets again and compares them with what was saved. Bad input
// splits in two: a bad asset throws on load, while a bad saved value is corrected with a warning.
std::string CoinPrice(int n) {
    return R"({"$type": "CurrencyPrice", "Currency": "Currencies/Gold", "Count": )" + std::to_string(n) + "}";
}
std::string CoinReward(int n) {
    // The first letter of this key is the Cyrillic С, not the Latin C that CoinPrice uses, so the
    // two keys are different strings. Copy it rather than retyping it.
    return R"({"$type": "CurrencyReward", "Сurrency": "Currencies/Gold", "Count": )" + std::to_string(n) +
           "}";
}
std::string Rung(int damage, int price) {
    return R"({"_reward": {"$type": "UpgradeExample", "Damage": )" + std::to_string(damage) +
           R"(}, "_price": )" + CoinPrice(price) + "}";
}
// Rung i has damage 10 * (i + 1) and price 10 * i, so four rungs give damage 10, 20, 30, 40 at
// prices 0, 10, 20, 30. With 0 rungs the Upgrades array is empty, which the load error test relies
// on.
std::string Ladder(int rungs, bool looped) {
    // The ternary is wrapped in std::string because two plain character pointers cannot be joined
    // with +.
    std::string s = R"({"$type": "ShopItem", "IsUpgradable": true, "IsLoopedUpgrades": )" +
                    std::string(looped ? "true" : "false") + R"(, "Upgrades": [)";
    for (int i = 0; i < rungs; ++i) s += (i ? ", " : "") + Rung(10 * (i + 1), 10 * i);
    return s + "]}";
}
// Each product costs 1 gold, so a purchase changes the balance by its reward less 1. An empty list
// gives an empty Products array.
std::string Series(const std::vector<int>& rewards, bool infinite) {
    std::string s = R"({"$type": "ShopItem", "IsMultiply": true, "IsInfinityBuy": )" +
                    std::string(infinite ? "true" : "false") + R"(, "Products": [)";
    for (size_t i = 0; i < rewards.size(); ++i)
        s += (i ? ", " : "") +
             (R"({"_reward": )" + CoinReward(rewards[i]) + R"(, "_price": )" + CoinPrice(1) + "}");
    return s + "]}";
}

// Each test gets its own Currencies/Gold asset holding 1000, which the prices and rewards built by
// the helpers refer to by path.
class ShopItemTest : public metatest::MetaTest {
  protected:
    void SetUp() override {
        MetaTest::SetUp();
        // The asset has to be written before the load below can find it.
        Write("Currencies/Gold", metatest::CurrencyJson("Currency", 1000));
        gold = Load<Currency>("Currencies/Gold");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use gold
        // without checking it for null.
        ASSERT_NE(gold, nullptr);
    }
    // The name does double duty: it is the asset's file name under Shop/ and it turns up in the
    // saved keys, such as shop.Days.m or Unlocks.Chest. EXPECT is used because gtest's ASSERT
    // macros cannot stand in a function that returns a value.
    ShopItem* Item(const std::string& name, const std::string& json) {
        Write("Shop/" + name, json);
        ShopItem* item = Load<ShopItem>("Shop/" + name);
        EXPECT_NE(item, nullptr) << json;
        return item;
    }
    // Valid for the run that SetUp started. Tests that look at the balance after Restart load the
    // currency by its path again.
    Currency* gold = nullptr;
};

TEST_F(ShopItemTest, ASingleProductSellsAgainAndAgain) {
    ShopItem* item = Item("Potion", R"({"$type": "ShopItem", "Product": {"_reward": )" + CoinReward(1) +
                                        R"(, "_price": )" + CoinPrice(600) + "}}");
    EXPECT_TRUE(item->CanBuy());
    EXPECT_TRUE(item->TryBuy());
    // 1000 - 600 + 1 = 401: the price is taken and the reward of 1 is paid in the same purchase.
    // What is left is below 600, so the next attempt is refused for lack of gold, not because the
    // product is used up.
    EXPECT_EQ(gold->Count(), 401);
    EXPECT_FALSE(item->CanBuy());
    EXPECT_FALSE(item->TryBuy());
    EXPECT_EQ(gold->Count(), 401);
    // The cast converts to the interface pointer that GetProduct returns, so both sides of the
    // comparison have the same type.
    EXPECT_EQ(item->GetProduct(), static_cast<IProduct*>(&item->Product));
}

TEST_F(ShopItemTest, AFiniteSeriesSellsInOrderAndSellsOut) {
    ShopItem* item = Item("Days", Series({50, 75, 100}, false));
    std::vector<int> paid;
    // Five attempts at three products: the last two must be refused, and a refusal is recorded as
    // 0.
    for (int i = 0; i < 5; ++i) {
        const int before = gold->Count();
        const bool bought = item->TryBuy();
        paid.push_back(bought ? gold->Count() - before : 0);
    }
    EXPECT_EQ(paid, (std::vector<int>{49, 74, 99, 0, 0})) << "each reward less its price of 1";
    EXPECT_TRUE(item->IsReachMultiplyLimit());
    EXPECT_FALSE(item->CanBuy());
    // The saved index counts products sold, so 3 of 3 is one past the last product and means sold
    // out. The default of -1 would show that the key was not saved at all.
    EXPECT_EQ(SaveSystem::Load<int32_t>("shop.Days.m", -1), 3);
    Restart();
    item = Load<ShopItem>("Shop/Days");
    EXPECT_TRUE(item->IsReachMultiplyLimit()) << "sold out stays sold out";
    EXPECT_FALSE(item->TryBuy());
}

TEST_F(ShopItemTest, AnEndlessSeriesSellsItsLastProductAgainAndAgain) {
    ShopItem* item = Item("Daily", Series({50, 75}, true));
    std::vector<int> paid;
    for (int i = 0; i < 4; ++i) {
        const int before = gold->Count();
        ASSERT_TRUE(item->TryBuy()) << i;
        paid.push_back(gold->Count() - before);
    }
    EXPECT_EQ(paid, (std::vector<int>{49, 74, 74, 74}));
    // The index moves 0, 1, 2 and then rests at the product count while the last product, 75 less
    // 1, goes on selling. A finite series at that same index would be sold out.
    EXPECT_EQ(item->MultiplyProductIndex(), 2);
    EXPECT_FALSE(item->IsReachMultiplyLimit());
}

TEST_F(ShopItemTest, ALadderThatStopsAtItsLastRung) {
    ShopItem* item = Item("Damage", Ladder(4, false));
    std::vector<int> announced;
    // The callback gets the rung that was just reached, not the one left behind, so the starting
    // rung with damage 10 is not announced.
    item->Upgraded.Add(engine::Delegate<void(Upgrade*)>::FromCallable(
        [&](Upgrade* u) { announced.push_back(static_cast<UpgradeExample*>(u)->Damage); }));
    // The container is a typed view of the item's ladder. It follows the item: the same view reads
    // damage 10 here and 40 after three purchases.
    auto container = item->GetContainer<UpgradeExample>();
    EXPECT_EQ(container->TypedCurrentUpgrade()->Damage, 10);
    // A purchase pays the price of the next rung and moves onto it. The first rung's own price is
    // therefore not paid here.
    EXPECT_TRUE(item->TryBuy());  // rung 1 for 10
    EXPECT_TRUE(item->TryBuy());  // rung 2 for 20
    EXPECT_EQ(item->CurrentUpgradeIndex(), 2);
    EXPECT_TRUE(item->CanBuy()) << "at index 2 of 4 the last rung can be bought";
    EXPECT_TRUE(item->TryBuy());  // rung 3 for 30
    EXPECT_FALSE(item->CanBuy()) << "at index 3 of 4 the ladder is at its end";
    // The balance is taken before the refused attempt, so the two checks below tell a refusal that
    // costs nothing from one that still takes gold.
    const int before = gold->Count();
    EXPECT_FALSE(item->TryBuy()) << "the last rung is not sold twice";
    EXPECT_EQ(gold->Count(), before);
    EXPECT_EQ(before, 1000 - 10 - 20 - 30);
    EXPECT_EQ(announced, (std::vector<int>{20, 30, 40}));
    EXPECT_EQ(container->TypedCurrentUpgrade()->Damage, 40);
    EXPECT_EQ(SaveSystem::Load<int32_t>("shop.Damage.Upgrades", -1), 3);
    container.reset();  // a view does not outlive its holder
    Restart();
    EXPECT_EQ(Load<ShopItem>("Shop/Damage")->CurrentUpgradeIndex(), 3);
}

// n rungs looped: the index runs 0 … n − 2 and back to 0; the last rung is the price of a lap.
TEST_F(ShopItemTest, LoopedLaddersOfEverySize) {
    struct Case {
        int rungs;
        // A refusal is stored as -1, which cannot be mistaken for an index because the index
        // starts at 0.
        std::vector<int> indexes;  // after each of four purchases (-1: refused)
    };
    const Case cases[] = {
        {4, {1, 2, 0, 1}},
        {3, {1, 0, 1, 0}},
        {2, {0, 0, 0, 0}},      // each purchase pays the second rung and comes back to the first
        {1, {-1, -1, -1, -1}},  // nothing to buy
    };
    // The whole table costs 70 + 60 + 40 = 170 of the 1000 gold, so a refusal in it comes from the
    // ladder and not from an empty purse. For 4 rungs the purchases cost 10, 20, 30 and then 10
    // again.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rungs) + " rungs");
        ShopItem* item = Item("Loop" + std::to_string(c.rungs), Ladder(c.rungs, true));
        std::vector<int> got;
        for (int i = 0; i < 4; ++i) got.push_back(item->TryBuy() ? item->CurrentUpgradeIndex() : -1);
        EXPECT_EQ(got, c.indexes);
    }
    ShopItem* four = Load<ShopItem>("Shop/Loop4");
    // The setter wraps by n - 1, here 3: index 3 becomes 0, and -1 becomes 2.
    four->SetCurrentUpgradeIndex(3);
    EXPECT_EQ(four->CurrentUpgradeIndex(), 0);
    four->SetCurrentUpgradeIndex(-1);
    EXPECT_EQ(four->CurrentUpgradeIndex(), 2);
}

TEST_F(ShopItemTest, AnUnlockRecordIsMadeOnFirstReadAndItsRewardPaidOnce) {
    ShopItem* item = Item("Chest", R"({"$type": "ShopItem", "IsUnlockable": true,
        "Product": {"_reward": )" + CoinReward(250) +
                                       R"(, "_price": {"$type": "Free"}},
        "UnlockConditions": [{"$type": "CheckTrackingVariable", "Variable": {"Key": "Level Passed"},
                              "TrackingType": "Max", "Target": 3}],
        "_isUnlockFromStart": false, "_isEarnedFromStart": false})");
    // This check has to come before IsUnlocked, since that first read is what creates the record.
    EXPECT_FALSE(SaveSystem::HasKey("Unlocks.Chest"));
    EXPECT_FALSE(item->IsUnlocked());
    EXPECT_EQ(SaveSystem::Load("Unlocks.Chest", ""), R"({"IsUnlocked":false,"IsRewardEarned":false})");
    EXPECT_FALSE(item->CanBuy()) << "a locked item sells nothing";
    EXPECT_FALSE(item->TryBuy());
    EXPECT_FALSE(item->TryEarnReward()) << "a locked item pays nothing";
    // The condition needs a best value of 3. After 2 the item stays locked; after 3 and then 1 the
    // maximum is still 3, so it unlocks.
    VariableTracker::UpdateValue("Level Passed", 2);
    EXPECT_FALSE(item->TryUnlock());
    VariableTracker::UpdateValue("Level Passed", 3);
    VariableTracker::UpdateValue("Level Passed", 1);  // the best level reached counts
    EXPECT_TRUE(item->TryUnlock());
    EXPECT_TRUE(item->TryEarnReward());
    EXPECT_EQ(gold->Count(), 1250);
    // The earned flag is now set in the record, so a second claim is refused and the balance stays
    // at 1000 + 250.
    EXPECT_FALSE(item->TryEarnReward());
    Restart();
    item = Load<ShopItem>("Shop/Chest");
    EXPECT_TRUE(item->IsUnlocked());
    EXPECT_TRUE(item->IsEarnedReward());
    EXPECT_FALSE(item->TryEarnReward()) << "paid once across a restart";
    EXPECT_EQ(Load<Currency>("Currencies/Gold")->Count(), 1250);
}

// With no conditions there is nothing left to meet, so TryUnlock succeeds at once. An item that is
// not unlockable reads as unlocked without a record being saved for it, unlike the chest above.
TEST_F(ShopItemTest, AnItemWithoutConditionsUnlocksAndOneNotUnlockableIsOpen) {
    ShopItem* item = Item("Open", R"({"$type": "ShopItem", "IsUnlockable": true})");
    EXPECT_TRUE(item->TryUnlock());
    ShopItem* plain = Item("Plain", R"({"$type": "ShopItem"})");
    EXPECT_TRUE(plain->IsUnlocked());
    EXPECT_FALSE(plain->IsEarnedReward());
    EXPECT_FALSE(SaveSystem::HasKey("Unlocks.Plain"));
}

// A designer's negative count, or a ladder or series with nothing in it, fails the load and the
// error names the file and the field.
TEST_F(ShopItemTest, BadDesignerValuesFailTheLoadNamingFileAndField) {
    struct Case {
        const char* name;
        std::string json;
        // The path from the asset's root to the bad field, with array positions counted from 0. In
        // NestedPrice the bad value is the second price of the second product, hence
        // /Products/1/_price/_prices/1/Count.
        const char* pointer;
        const char* says;
    };
    const Case cases[] = {
        {"NegativePrice", R"({"$type": "ShopItem", "Product": {"_price": )" + CoinPrice(-5) + "}}",
         "/Product/_price/Count", "Count is -5"},
        {"NegativeReward", R"({"$type": "ShopItem", "Product": {"_reward": )" + CoinReward(-1) + "}}",
         "/Product/_reward/Count", "must be 0 or more"},
        {"NestedPrice",
         R"({"$type": "ShopItem", "Products": [{}, {"_price": {"$type": "MultiplePrice", "_prices": [)" +
             CoinPrice(1) + ", " + CoinPrice(-2) + "]}}]}",
         "/Products/1/_price/_prices/1/Count", "Count is -2"},
        {"NestedReward",
         R"({"$type": "ShopItem", "Product": {"_reward": {"$type": "ChestReward", "Rewards": [)" +
             CoinReward(-3) + "]}}}",
         "/Product/_reward/Rewards/0/Count", "Count is -3"},
        {"NoRungs", Ladder(0, true), "/Upgrades", "needs at least one rung"},
        {"NoRungsStraight", Ladder(0, false), "/Upgrades", "needs at least one rung"},
        {"NoProducts", Series({}, false), "/Products", "needs at least one product"},
        {"Wins",
         R"({"$type": "ShopItem", "Product": {"_price": {"$type": "GameProgressionPrice", "_requiresVictories": -1}}})",
         "/Product/_price/_requiresVictories", "must be 0 or more"},
        {"NoEvent", R"({"$type": "ShopItem", "Product": {"_reward": {"$type": "CustomEventReward"}}})",
         "/Product/_reward/_eventName", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string("Shop/") + c.name, c.json);
        try {
            engine::Resources::LoadChecked(std::string("Shop/") + c.name);
            // Reached only if the load did not throw. Without this line a bad asset that loads
            // would pass the test unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const engine::AssetError& e) {
            EXPECT_NE(e.File().find(std::string("Shop/") + c.name + ".json"), std::string::npos) << e.what();
            EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
            EXPECT_NE(e.Problem().find(c.says), std::string::npos) << e.what();
        }
    }
    Write("Currencies/Broke", metatest::CurrencyJson("Currency", -1));
    EXPECT_THROW(engine::Resources::LoadChecked("Currencies/Broke"), engine::AssetError);
    // A starting count of 60 is above the currency's own maximum of 50, so the load fails rather
    // than cutting the count down.
    Write("Currencies/Capped", metatest::CurrencyJson("LimitedCurrency", 60, ", \"MaxCount\": 50"));
    EXPECT_THROW(engine::Resources::LoadChecked("Currencies/Capped"), engine::AssetError);
}

// Saved values edited by hand or left by an older build read as the nearest sound state, with a
// warning naming the key; nothing is written by the load and the rest of the progress stays.
TEST_F(ShopItemTest, BadSavedRecordsReadAsTheNearestSoundState) {
    // These loads put the asset files in place. The cases below load the items again after a
    // Restart, so that the saved values are read afresh.
    Item("Days", Series({50, 75, 100}, false));
    Item("Damage", Ladder(4, false));
    Item("Loop", Ladder(4, true));
    Item("Chest", R"({"$type": "ShopItem", "IsUnlockable": true, "_isUnlockFromStart": true})");
    // The expected reading of each bad value. Numbers out of range go to the nearest end: for the
    // ladder of 4, 99 reads as index 3 and -7 as 0. The chest goes back to its start state, which
    // is unlocked and not yet earned.
    enum class Reads { NoCoins, LastRung, FirstRung, LastLoopRung, SoldOut, FirstDay, StartState, Nothing };
    struct Case {
        const char* key;
        int saved;         // saved as an integer, unless `text` is set
        const char* text;  // saved as text
        Reads reads;       // what the game reads it as
    };
    const Case cases[] = {
        {"Currency.Gold", -40, nullptr, Reads::NoCoins},
        {"shop.Damage.Upgrades", 99, nullptr, Reads::LastRung},
        {"shop.Damage.Upgrades", -7, nullptr, Reads::FirstRung},
        {"shop.Loop.Upgrades", 3, nullptr, Reads::LastLoopRung},  // a looped ladder of 4 never rests on 3
        {"shop.Days.m", 50, nullptr, Reads::SoldOut},
        {"shop.Days.m", -1, nullptr, Reads::FirstDay},
        {"Unlocks.Chest", 0, "{not json", Reads::StartState},
        {"Unlocks.Chest", 5, nullptr, Reads::StartState},
        {"shop.Gone.Upgrades", 4, nullptr, Reads::Nothing},  // an item no longer in the game
    };
    for (const Case& c : cases) {
        const std::string key = c.key;
        SCOPED_TRACE(key + " " + (c.text ? c.text : std::to_string(c.saved)));
        Restart();
        // Saved values outlive Restart, so an earlier case may have left these two keys bad. They
        // get good values first and the case's own value is written after them, because it may use
        // the same key.
        SaveSystem::Save<int32_t>("Currency.Gold", 77);
        SaveSystem::Save<int32_t>("shop.Days.m", 1);
        if (c.text)
            SaveSystem::Save(key, std::string(c.text));
        else
            SaveSystem::Save<int32_t>(key, c.saved);
        // Read back from the save system, so the later comparison is between two stored forms and
        // does not depend on how a value is encoded.
        const std::string raw = SaveSystem::LoadRaw(key);
        // Capturing starts before the loads because the warnings are raised while the saved values
        // are being read.
        LogCapture log;
        auto* coins = Load<Currency>("Currencies/Gold");
        auto* days = Load<ShopItem>("Shop/Days");
        auto* damage = Load<ShopItem>("Shop/Damage");
        auto* loop = Load<ShopItem>("Shop/Loop");
        auto* chest = Load<ShopItem>("Shop/Chest");
        switch (c.reads) {
            case Reads::NoCoins:
                EXPECT_EQ(coins->Count(), 0);
                break;
            case Reads::LastRung:
                EXPECT_EQ(damage->CurrentUpgradeIndex(), 3);
                break;
            case Reads::FirstRung:
                EXPECT_EQ(damage->CurrentUpgradeIndex(), 0);
                break;
            case Reads::LastLoopRung:
                // Loading clamps 3 to the last resting index, 2. The setter would have wrapped the
                // same 3 round to 0.
                EXPECT_EQ(loop->CurrentUpgradeIndex(), 2);
                break;
            case Reads::SoldOut:
                EXPECT_TRUE(days->IsReachMultiplyLimit());
                break;
            case Reads::FirstDay:
                EXPECT_EQ(days->MultiplyProductIndex(), 0);
                break;
            case Reads::StartState:
                EXPECT_TRUE(chest->IsUnlocked());
                EXPECT_FALSE(chest->IsEarnedReward());
                break;
            case Reads::Nothing:
                break;
        }
        // No loaded item reads the key of an item that is gone, so no warning is expected for it.
        // Its value must still be left in place.
        if (c.reads != Reads::Nothing) {
            EXPECT_NE(log.Text().find(key), std::string::npos) << log.Text();
        }
        // A missing unlock record is written on first read, but a damaged one is not replaced,
        // even after IsUnlocked has been called on it.
        EXPECT_EQ(SaveSystem::LoadRaw(key), raw) << "the load wrote the key";
        // The rest of the progress is untouched.
        if (key != "Currency.Gold") {
            EXPECT_EQ(coins->Count(), 77);
        }
        if (key != "shop.Days.m") {
            EXPECT_EQ(days->MultiplyProductIndex(), 1);
        }
    }
}

}  // namespace
