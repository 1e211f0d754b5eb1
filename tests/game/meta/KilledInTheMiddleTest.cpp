// A purchase and an unlock reward are each one group of saves: a child process killed (SIGKILL)
// between the payment and the thing paid for keeps neither, so nothing is paid twice and no coins
// are taken without the thing bought.
#include <gtest/gtest.h>

#include <string>

#include "MetaFixture.h"
#include "game/meta/ShopItem.h"
#include "game/persistence/SaveSystem.h"
#include "tests/support/KillInTheMiddle.h"

namespace {

using namespace game;

// Both items pay their reward through a chest whose last reward raises "Stop": the child says
// so through the pipe and waits to be killed, with everything before it written but not landed.
const char* kSeries = R"({"$type": "ShopItem", "IsMultiply": true, "Products": [
  {"_price": {"$type": "CurrencyPrice", "Currency": "Currencies/Gold", "Count": 60},
   "_reward": {"$type": "ChestReward", "Rewards": [
     {"$type": "CurrencyReward", "Сurrency": "Currencies/Gems", "Count": 1},
     {"$type": "CustomEventReward", "_eventName": "Stop"}]}}]})";
const char* kUnlockable = R"({"$type": "ShopItem", "IsUnlockable": true, "_isUnlockFromStart": true,
  "Product": {"_reward": {"$type": "ChestReward", "Rewards": [
     {"$type": "CurrencyReward", "Сurrency": "Currencies/Gold", "Count": 50},
     {"$type": "CustomEventReward", "_eventName": "Stop"}]}}})";

class KilledInTheMiddleTest : public metatest::MetaTest {
  protected:
    void SetUp() override {
        MetaTest::SetUp();
        Write("Currencies/Gold", metatest::CurrencyJson("Currency", 100));
        Write("Currencies/Gems", metatest::CurrencyJson("Currency", 0));
        Write("Shop/Series", kSeries);
        Write("Shop/Unlockable", kUnlockable);
    }
    // Runs `act` in a child process that stops at "Stop" and is killed there; then restarts.
    template <class F>
    void KillInTheMiddle(F act) {
        testsupport::KillInTheMiddle(DataDir(), act);
        Restart();
    }
};

TEST_F(KilledInTheMiddleTest, APurchaseKilledInTheMiddleTakesNoCoins) {
    KillInTheMiddle([this] { Load<ShopItem>("Shop/Series")->TryBuy(); });
    EXPECT_EQ(Load<Currency>("Currencies/Gold")->Count(), 100);
    EXPECT_EQ(Load<Currency>("Currencies/Gems")->Count(), 0);
    EXPECT_EQ(Load<ShopItem>("Shop/Series")->MultiplyProductIndex(), 0);
    EXPECT_FALSE(SaveSystem::HasKey("Currency.Gold"));
}

TEST_F(KilledInTheMiddleTest, AnUnlockRewardKilledInTheMiddleIsPaidExactlyOnceLater) {
    KillInTheMiddle([this] { Load<ShopItem>("Shop/Unlockable")->TryEarnReward(); });
    auto* item = Load<ShopItem>("Shop/Unlockable");
    EXPECT_FALSE(item->IsEarnedReward());
    EXPECT_EQ(Load<Currency>("Currencies/Gold")->Count(), 100);
    // Now it runs to its end: paid once, and never again.
    EXPECT_TRUE(item->TryEarnReward());
    EXPECT_FALSE(item->TryEarnReward());
    Restart();
    EXPECT_FALSE(Load<ShopItem>("Shop/Unlockable")->TryEarnReward());
    EXPECT_EQ(Load<Currency>("Currencies/Gold")->Count(), 150);
}

}  // namespace
