// A collect of the daily reward killed (SIGKILL) between the payment and the end of its group of
// saves keeps nothing of it: after a restart the same day is still waiting and is paid exactly once.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "game/meta/Currency.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/StickyFactorPopup.h"
#include "tests/game/meta/MetaFixture.h"
#include "tests/support/KillInTheMiddle.h"

namespace {

using namespace game;

// Day 1 pays 50 coins and then raises "Stop", where the child waits to be killed.
const char* kDays = R"({"$type": "ShopItem", "IsMultiply": true, "Products": [
  {"_reward": {"$type": "ChestReward", "Rewards": [
     {"$type": "CurrencyReward", "Сurrency": "Currencies/Coins", "Count": 50},
     {"$type": "CustomEventReward", "_eventName": "Stop"}]}},
  {"_reward": {"$type": "CurrencyReward", "Сurrency": "Currencies/Coins", "Count": 75}}]})";

class DailyRewardKillTest : public metatest::MetaTest {
  protected:
    void SetUp() override {
        MetaTest::SetUp();
        Write("Shop/DailyCoins", kDays);
    }
    static StickyFactorPopup* MakePopup() {
        return engine::SceneObject::Create("Daily")->AddComponent<StickyFactorPopup>();
    }
    static int Coins() { return engine::Resources::Load<Currency>("Currencies/Coins")->Count(); }
};

TEST_F(DailyRewardKillTest, ACollectKilledInTheMiddlePaysNothingAndTheDayIsPaidOnceAfterARestart) {
    ASSERT_TRUE(StickyFactorPopup::CanShow()) << "a fresh install: day 1 waits";
    testsupport::KillInTheMiddle(DataDir(), [] { MakePopup()->EarnReward(); });
    Restart();

    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(SaveSystem::Load<int32_t>("Meta.Daily.LEarnCount", 0), 0);
    ASSERT_TRUE(StickyFactorPopup::CanShow()) << "the day still waits";
    StickyFactorPopup* p = MakePopup();
    EXPECT_TRUE(p->EarnReward());
    EXPECT_FALSE(p->EarnReward());
    EXPECT_EQ(Coins(), 50);
    Restart();
    EXPECT_FALSE(StickyFactorPopup::CanShow());
    EXPECT_EQ(Coins(), 50);
    EXPECT_EQ(SaveSystem::Load<int32_t>("Meta.Daily.LEarnCount", 0), 1);
}

}  // namespace
