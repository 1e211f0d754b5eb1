// Currencies, prices, rewards and products: what each kind does, the counts that saturate, and a
// purchase that cannot be paid changing nothing.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "MetaFixture.h"
#include "game/core/events/EventDisposal.h"
#include "game/core/events/EventListeners.h"
#include "game/core/events/EventManager.h"
#include "game/core/events/GameEvents.h"
#include "game/meta/Currency.h"
#include "game/meta/Prices.h"
#include "game/meta/Product.h"
#include "game/meta/Rewards.h"
#include "game/persistence/SaveSystem.h"

namespace {

using namespace game;
using metatest::LogCapture;
using metatest::Wins;

// Drives currencies, prices, rewards and products over a scratch store, starting from a Gold purse
// of 30. SetUp writes the assets before it loads Gold, then records each difference that Gold
// announces in `changes`, so a test can check the path of a payment as well as the final count.
// Prices and rewards act on the loaded currency object, and products join one price to one reward.
// `gold` belongs to the boot it was loaded in: after Restart() a test has to load the currency
// again by its path, because every asset is loaded anew.
class EconomyTest : public metatest::MetaTest {
  protected:
    void SetUp() override {
        MetaTest::SetUp();
        Write("Currencies/Gold", metatest::CurrencyJson("Currency", 30));
        Write("Currencies/Stars", metatest::CurrencyJson("LimitedCurrency", 0, ", \"MaxCount\": 50"));
        Write("Currencies/Tokens", metatest::CurrencyJson("RuntimeCurrency", 5));
        gold = Load<Currency>("Currencies/Gold");
        ASSERT_NE(gold, nullptr);
        gold->CountChanged.Add(this, &EconomyTest::OnChanged);
    }
    void OnChanged(int d) { changes.push_back(d); }
    Currency* gold = nullptr;
    std::vector<int> changes;
};

TEST_F(EconomyTest, ACurrencyStartsAtItsStartCountAndClampsAtZero) {
    EXPECT_EQ(gold->Count(), 30);
    EXPECT_FALSE(SaveSystem::HasKey("Currency.Gold")) << "reading saves nothing";
    // From 30 the count stops at 0, so the announced difference is the real change of -30 and not
    // the -35 that was asked for.
    gold->SetCount(-5);
    EXPECT_EQ(gold->Count(), 0);
    // The default of -1 tells a saved 0 from a key that was never written.
    EXPECT_EQ(SaveSystem::Load<int32_t>("Currency.Gold", -1), 0);
    gold->SetCount(0);
    EXPECT_EQ(changes, (std::vector<int>{-30, 0})) << "every set is announced, also without a change";
    gold->SetCount(12);
    // The restart is what proves that 12 reached the store: the new Gold object would otherwise
    // begin at 30 again.
    Restart();
    EXPECT_EQ(Load<Currency>("Currencies/Gold")->Count(), 12);
}

TEST_F(EconomyTest, ALimitedCurrencyStopsAtItsMaximumAndARuntimeOneIsNeverSaved) {
    auto* stars = Load<LimitedCurrency>("Currencies/Stars");
    std::vector<int> d;
    auto record = [&](int v) { d.push_back(v); };
    stars->CountChanged.Add(engine::Delegate<void(int)>::FromCallable(record));
    stars->SetCount(40);
    // The difference is taken after the limit: 40 to 70 stops at 50 and announces 10, not 30.
    stars->SetCount(70);
    EXPECT_EQ(stars->Count(), 50);
    EXPECT_EQ(d, (std::vector<int>{40, 10}));

    auto* tokens = Load<RuntimeCurrency>("Currencies/Tokens");
    EXPECT_EQ(tokens->Count(), 5);
    tokens->SetCount(-3);  // a run-time count may go below 0
    EXPECT_EQ(tokens->Count(), -3);
    EXPECT_FALSE(SaveSystem::HasKey("Currency.Tokens"));
    Restart();
    EXPECT_EQ(Load<RuntimeCurrency>("Currencies/Tokens")->Count(), 5) << "each run starts again";
}

// Counts stop at the 32-bit limits instead of wrapping round to a negative (or empty) purse.
TEST_F(EconomyTest, CountsSaturateAtTheIntegerLimits) {
    // Each row sets `start`, takes the reward and then pays the price. Row one would pass the
    // limit by 5 and stays at INT_MAX. Row three, 100 - INT_MAX, would be far below zero and ends
    // at 0. Row four fills an empty purse to the limit and empties it exactly.
    struct Case {
        int start;
        int reward;
        int price;
        int expected;
    };
    const Case cases[] = {
        {INT_MAX - 5, 10, 0, INT_MAX},
        {INT_MAX, INT_MAX, 0, INT_MAX},
        {100, 0, INT_MAX, 0},
        {0, INT_MAX, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        gold->SetCount(c.start);
        CurrencyReward(gold, c.reward).TakeReward();
        // Buy() is called without asking IsCanBuy() first. The third row shows that it does not
        // refuse by itself: 100 gold "pays" INT_MAX and the count clamps at 0, so callers have to
        // check before they buy.
        CurrencyPrice(gold, c.price).Buy();
        EXPECT_EQ(gold->Count(), c.expected) << c.start << " + " << c.reward << " - " << c.price;
    }
    auto* tokens = Load<RuntimeCurrency>("Currencies/Tokens");
    std::vector<int> d;
    tokens->CountChanged.Add(engine::Delegate<void(int)>::FromCallable([&](int v) { d.push_back(v); }));
    tokens->SetCount(INT_MIN);
    // The true difference from INT_MIN to INT_MAX is 4294967295, which does not fit an int. A
    // run-time currency is used because its count may go below 0, which Gold's cannot.
    tokens->SetCount(INT_MAX);
    EXPECT_EQ(d.back(), INT_MAX) << "the announced difference saturates too";
}

TEST_F(EconomyTest, EachPriceKind) {
    // The fixture points GameProgressionPrice::WinsCount at Wins(). That value is static and
    // outlives a test, so a test that depends on it sets it first.
    Wins() = 3;
    CurrencyPrice fifty(gold, 50), thirty(gold, 30);
    GameProgressionPrice fourWins;  // the default: 4
    Free free;
    MultiplePrice both;
    both._prices.emplace_back(std::make_unique<CurrencyPrice>(gold, 30));
    both._prices.emplace_back(std::make_unique<GameProgressionPrice>());
    // Without parts nothing can refuse, so an empty MultiplePrice can be bought.
    MultiplePrice none;
    struct Case {
        const char* name;
        IPrice* price;
        bool canBuy;
    };
    // Gold is still at its start count of 30, so a price equal to the purse is payable. In `both`
    // the gold part alone would pass; the missing fourth win is what refuses the whole.
    const Case cases[] = {
        {"30 of 30 gold", &thirty, true},
        {"50 of 30 gold", &fifty, false},
        {"free", &free, true},
        {"4 wins after 3", &fourWins, false},
        {"gold and 4 wins after 3", &both, false},
        {"nothing", &none, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.price->IsCanBuy(), c.canBuy) << c.name;
    Wins() = 4;
    EXPECT_TRUE(fourWins.IsCanBuy()) << "after the fourth win";
    ASSERT_TRUE(both.IsCanBuy());
    both.Buy();
    EXPECT_EQ(gold->Count(), 0);
    // The wins are still 4; the 30 gold just spent are what is missing now.
    EXPECT_FALSE(both.IsCanBuy());
}

// Two prices of 100 gold each ask for 200 in all: 150 cannot pay them.
TEST_F(EconomyTest, AMultiplePriceAsksForItsTotalOfEachCurrency) {
    // Stars is a LimitedCurrency asset loaded through its base type. The 10 set below fits under
    // its maximum of 50.
    auto* stars = Load<Currency>("Currencies/Stars");
    MultiplePrice twice;
    twice._prices.emplace_back(std::make_unique<CurrencyPrice>(gold, 100));
    // `nested` refers to an element of _prices, so it is filled before the next emplace_back,
    // which may move the elements. Putting the second 100 gold one level deeper checks that the
    // total also counts prices inside a nested MultiplePrice.
    auto& nested = twice._prices.emplace_back(std::make_unique<MultiplePrice>());
    static_cast<MultiplePrice&>(*nested)._prices.emplace_back(std::make_unique<CurrencyPrice>(gold, 100));
    twice._prices.emplace_back(std::make_unique<CurrencyPrice>(stars, 10));
    stars->SetCount(10);
    // 150 would satisfy either 100 gold price when asked alone; only the sum of 200 refuses it.
    gold->SetCount(150);
    EXPECT_FALSE(twice.IsCanBuy());
    gold->SetCount(200);
    EXPECT_TRUE(twice.IsCanBuy());
    twice.Buy();
    EXPECT_EQ(gold->Count(), 0);
    EXPECT_EQ(stars->Count(), 0);
}

TEST_F(EconomyTest, EachRewardKind) {
    int custom = 0, intValue = 0, voids = 0;
    EventDisposal disposal;
    disposal.Add(EventManager::Add(EventKey("ChestOpened"),
                                   engine::Delegate<void()>::FromCallable([&] { ++custom; })));
    Write("Events/Score", R"({"$type": "IntEvent", "_value": 7})");
    Write("Events/Ping", R"({"$type": "VoidEvent"})");
    auto* score = Load<IntEvent>("Events/Score");
    auto* ping = Load<VoidEvent>("Events/Ping");
    ASSERT_TRUE(score && ping);
    // The probes live on the stack and are registered by address, while the events are loaded
    // assets. They are therefore unregistered right after the chest is taken, before the test body
    // can end.
    struct IntProbe : IGameEventListener<int> {
        int* out;
        void OnEventInvoked(int v) override { *out = v; }
    } intProbe;
    intProbe.out = &intValue;
    struct VoidProbe : IGameEventListener<Void> {
        int* out;
        void OnEventInvoked(Void) override { ++*out; }
    } voidProbe;
    voidProbe.out = &voids;
    score->RegisterListener(&intProbe);
    ping->RegisterListener(&voidProbe);

    ChestReward chest;
    chest.Rewards.emplace_back(std::make_unique<CurrencyReward>(gold, 5));
    chest.Rewards.emplace_back(std::make_unique<CurrencyReward>(gold, 7));
    auto& c = chest.Rewards.emplace_back(std::make_unique<CustomEventReward>());
    static_cast<CustomEventReward&>(*c)._eventName = "ChestOpened";
    auto& i = chest.Rewards.emplace_back(std::make_unique<IntEventReward>());
    // The reward gets the very object the probe listens to. The 7 expected below comes from
    // `_value` in the asset, since the reward itself carries no number.
    static_cast<IntEventReward&>(*i)._event.Reset(score);
    auto& v = chest.Rewards.emplace_back(std::make_unique<VoidEventReward>());
    static_cast<VoidEventReward&>(*v)._event.Reset(ping);
    chest.TakeReward();
    score->UnregisterListener(&intProbe);
    ping->UnregisterListener(&voidProbe);

    // 30 + 5 + 7: the chest hands out each reward it holds, in a single TakeReward().
    EXPECT_EQ(gold->Count(), 42);
    EXPECT_EQ(changes, (std::vector<int>{5, 7})) << "two rewards of one currency announce twice";
    EXPECT_EQ(custom, 1);
    EXPECT_EQ(intValue, 7);
    EXPECT_EQ(voids, 1);
    LogCapture log;
    UnlockSkin().TakeReward();
    EXPECT_NE(log.Text().find("Skin not found"), std::string::npos)
        << "a reward without a skin opens nothing";
}

TEST_F(EconomyTest, AProductThatCannotBePaidChangesNothing) {
    Product p;
    EXPECT_NE(dynamic_cast<Free*>(p.Price()), nullptr) << "free until a price is set";
    // One more than the 30 gold held, the smallest shortfall there can be.
    p._price.Emplace<CurrencyPrice>(gold, 31);
    p._reward.Emplace<CurrencyReward>(Load<Currency>("Currencies/Stars"), 3);
    // Counted after both currencies are loaded and just before the refused purchase, so a key
    // written by TryBuy() would show as a larger number.
    const size_t keys = SaveSystem::GetAllKeys().ToVector().size();
    EXPECT_FALSE(p.TryBuy());
    EXPECT_EQ(gold->Count(), 30);
    EXPECT_EQ(Load<Currency>("Currencies/Stars")->Count(), 0);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(SaveSystem::GetAllKeys().ToVector().size(), keys);
    // With exactly the price in the purse the same product now sells: 31 - 31 leaves 0 gold, and
    // the 3 stars arrive.
    gold->SetCount(31);
    EXPECT_TRUE(p.TryBuy());
    EXPECT_EQ(gold->Count(), 0);
    EXPECT_EQ(Load<Currency>("Currencies/Stars")->Count(), 3);
}

TEST_F(EconomyTest, AProductComponentRunsItsReactions) {
    auto* go = engine::SceneObject::Create("Shelf");
    auto* mono = go->AddComponent<MonoProduct>();
    mono->Product._price.Emplace<CurrencyPrice>(gold, 20);
    mono->Product._reward.Emplace<CurrencyReward>(Load<Currency>("Currencies/Stars"), 1);
    std::vector<std::string> ran;
    // The three reactions write into one list, so their order is checked too. CanBuy() runs the
    // "can" or the "cannot" reaction each time it is asked, while Buy() runs only "buy", and only
    // when the price is paid.
    mono->Events.CanBuy.AddListener(engine::Delegate<void()>::FromCallable([&] { ran.push_back("can"); }));
    mono->Events.CannotBuy.AddListener(
        engine::Delegate<void()>::FromCallable([&] { ran.push_back("cannot"); }));
    mono->Events.Buy.AddListener(engine::Delegate<void()>::FromCallable([&] { ran.push_back("buy"); }));
    EXPECT_TRUE(mono->CanBuy());
    // 30 - 20 leaves 10, which is why the next CanBuy() answers no. No second "can" is recorded
    // here, so Buy() makes its own check without running that reaction.
    mono->Buy();
    EXPECT_FALSE(mono->CanBuy());
    mono->Buy();  // 10 gold left: nothing happens
    EXPECT_EQ(ran, (std::vector<std::string>{"can", "buy", "cannot"}));
    EXPECT_EQ(gold->Count(), 10);
}

}  // namespace
