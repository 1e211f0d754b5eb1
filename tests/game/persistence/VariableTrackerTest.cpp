/*
 * Checks the statistics a variable tracker keeps per key (current value, maximum, sum of
 * increases, sum of decreases), in integer and float form, and how they reach the saved store.
 * Tests feed values through the static tracker, read the record back from its memory, and look
 * into the store directly where saving matters. The tracker and its config are shared by the whole
 * process, so the fixture puts both into a known state before each of its tests. The last two
 * tests need no fixture: one covers the record's own conversions, the other the key text built
 * from a type and a member.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "PersistenceFixture.h"
#include "game/persistence/AnalyticsConfig.h"
#include "game/persistence/AnalyticsExtensions.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/TrackMaxScoreExample.h"
#include "game/persistence/TrackingVariable.h"
#include "game/persistence/VariableTracker.h"

using engine::Preferences;
using game::TrackingType;
using game::VariableData;
using game::VariableTracker;

namespace {

class VariableTrackerTest : public persistence_test::PersistenceTest {
  protected:
    // The tests set the switches themselves, whatever the shipped asset says.
    void SetUp() override {
        persistence_test::PersistenceTest::SetUp();
        config().EnableVariableTracking = true;
        config()._isAutoSave = true;
        // Reset has to follow the switches: the tracker reads auto-save at its first use and keeps
        // the answer, so a test that changes _isAutoSave later must call Reset again.
        VariableTracker::Reset();
    }
    void TearDown() override {
        // The config is a single shared instance; a test that switched something off would
        // otherwise pass that on to whatever runs next.
        config().EnableVariableTracking = true;
        config()._isAutoSave = true;
        persistence_test::PersistenceTest::TearDown();
    }
    static game::AnalyticsConfig& config() { return *game::AnalyticsConfig::Instance(); }
    static VariableData Saved(const std::string& name) {
        return game::SaveSystem::Load("Analytics." + name, VariableData("<none>"));
    }
};

TEST_F(VariableTrackerTest, UpdateValueSumsIncreasesAndDecreasesAsPositiveAmounts) {
    // The steps from a starting value of 0 are +5, -3 and +5: the increases sum to 10, and the
    // decrease is kept as a positive 3.
    for (int v : {5, 2, 7}) VariableTracker::UpdateValue("Level Passed", v);
    VariableData d = VariableTracker::GetDataAnyWay("Level Passed");
    EXPECT_EQ(d.CurrentIntValue, 7);
    EXPECT_EQ(d.MaxIntValue, 7);
    EXPECT_EQ(d.AddIntValue, 10);
    EXPECT_EQ(d.ReducedIntValue, 3);
    EXPECT_EQ(d.Type, game::TrackingVariableType::Int);
    // Auto-save wrote it at once.
    EXPECT_EQ(Saved("Level Passed").AddIntValue, 10);
}

TEST_F(VariableTrackerTest, AddValueSumsNegativeCountsAsNegativeAmounts) {
    for (int i = 0; i < 3; ++i) VariableTracker::AddValue("Enemy Kills", 1);
    VariableData d = VariableTracker::GetDataAnyWay("Enemy Kills");
    EXPECT_EQ(d.CurrentIntValue, 3);
    EXPECT_EQ(d.MaxIntValue, 3);
    EXPECT_EQ(d.AddIntValue, 3);
    EXPECT_EQ(d.ReducedIntValue, 0);
    // Unlike UpdateValue, AddValue adds the signed amount to the reduced sum, so a drop of 2 is
    // kept as -2. The maximum stays at 3.
    VariableTracker::AddValue("Enemy Kills", -2);
    d = VariableTracker::GetDataAnyWay("Enemy Kills");
    EXPECT_EQ(d.CurrentIntValue, 1);
    EXPECT_EQ(d.MaxIntValue, 3);
    EXPECT_EQ(d.ReducedIntValue, -2);
}

TEST_F(VariableTrackerTest, FloatVariablesUseTheFloatFieldsAndLeaveTheIntegerOnes) {
    VariableTracker::AddValue("kills", 4);
    // The change to float is measured against the float field, which is still 0, and not against
    // the integer 4: the increase is 2.5. The drop to 1.0 then adds 1.5 to the reduced sum, and
    // the AddValue of -0.5 adds its signed amount, which leaves 1.0.
    VariableTracker::UpdateValue("kills", 2.5f);
    VariableTracker::UpdateValue("kills", 1.0f);
    VariableTracker::AddValue("kills", -0.5f);
    VariableData d = VariableTracker::GetDataAnyWay("kills");
    EXPECT_EQ(d.Type, game::TrackingVariableType::Float);
    EXPECT_FLOAT_EQ(d.CurrentFloatValue, 0.5f);
    EXPECT_FLOAT_EQ(d.MaxFloatValue, 2.5f);
    EXPECT_FLOAT_EQ(d.AddFloatValue, 2.5f);
    EXPECT_FLOAT_EQ(d.ReducedFloatValue, 1.5f - 0.5f);
    // The integer from before the change of type is still there, but CurrentValue and GetValue now
    // answer from the float fields.
    EXPECT_EQ(d.CurrentIntValue, 4);
    EXPECT_FLOAT_EQ(d.CurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ(d.GetValue(TrackingType::Max), 2.5f);
}

// Statistics hold at the ends of the integer range rather than wrapping to the other sign.
TEST_F(VariableTrackerTest, IntegerStatisticsSaturate) {
    constexpr int kMax = std::numeric_limits<int>::max();
    VariableTracker::UpdateValue("big", kMax);
    // The step from kMax down to -kMax is twice kMax, which an int cannot hold, so the difference
    // itself has to be clamped as well as the sums. The step back up meets the same limit on the
    // increase side.
    VariableTracker::UpdateValue("big", -kMax);
    VariableTracker::UpdateValue("big", kMax);
    VariableData d = VariableTracker::GetDataAnyWay("big");
    EXPECT_EQ(d.AddIntValue, kMax);
    EXPECT_EQ(d.ReducedIntValue, kMax);
    VariableTracker::AddValue("big", kMax);
    EXPECT_EQ(VariableTracker::GetDataAnyWay("big").CurrentIntValue, kMax);
}

TEST_F(VariableTrackerTest, StatisticsContinueAfterARestart) {
    VariableTracker::AddValue("Enemy Kills", 5);
    VariableTracker::AddValue("Enemy Kills", -1);
    // After the restart the record has to come from the store. It continues from 4, so adding 2
    // gives 6, a new maximum over the earlier 5; the increases go from 5 to 7 and the decrease of
    // -1 is carried over.
    Restart();
    VariableTracker::AddValue("Enemy Kills", 2);
    VariableData d = VariableTracker::GetDataAnyWay("Enemy Kills");
    EXPECT_EQ(d.Key, "Enemy Kills");
    EXPECT_EQ(d.CurrentIntValue, 6);
    EXPECT_EQ(d.MaxIntValue, 6);
    EXPECT_EQ(d.AddIntValue, 7);
    EXPECT_EQ(d.ReducedIntValue, -1);
    Restart();
    VariableData read;
    ASSERT_TRUE(VariableTracker::TryGetData("Enemy Kills", read));
    EXPECT_EQ(read.AddIntValue, 7);
}

TEST_F(VariableTrackerTest, StartAndEndTrackFollowTheCallersEvent) {
    engine::Event<int> changed;
    // StartTrack records the given value at once and then listens to the event, so 2 is visible
    // before anything is invoked.
    VariableTracker::StartTrack("Level Passed", 2, changed);
    EXPECT_EQ(VariableTracker::GetDataAnyWay("Level Passed").CurrentIntValue, 2);
    changed.Invoke(4);
    EXPECT_EQ(VariableTracker::GetDataAnyWay("Level Passed").CurrentIntValue, 4);
    try {
        // A key can have one running track. The second start must fail before it touches the
        // record or adds a listener: one EndTrack below is enough to bring the event's count to 0.
        VariableTracker::StartTrack("Level Passed", 0, changed);
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "key Level Passed already added");
    }
    // EndTrack is given only the key, yet it unsubscribes from the event the track was started
    // with. Each track here is ended while its event still exists.
    VariableTracker::EndTrack("Level Passed");
    EXPECT_EQ(changed.Count(), 0u);
    changed.Invoke(9);
    EXPECT_EQ(VariableTracker::GetDataAnyWay("Level Passed").CurrentIntValue, 4);
    try {
        VariableTracker::EndTrack("Level Passed");
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "key Level Passed not found");
    }
    // It can be started again once ended; floats work the same way.
    VariableTracker::StartTrack("Level Passed", 5, changed);
    VariableTracker::EndTrack("Level Passed");
    engine::Event<float> fchanged;
    VariableTracker::StartTrack("speed", 1.5f, fchanged);
    fchanged.Invoke(3.0f);
    EXPECT_FLOAT_EQ(VariableTracker::GetDataAnyWay("speed").MaxFloatValue, 3.0f);
    VariableTracker::EndTrack("speed");
}

TEST_F(VariableTrackerTest, GetDataAnyWayAddsAZeroRecordWithoutSavingAndBindKeySavesIt) {
    // Asking for an unknown key creates its record in memory only. Even with auto-save on, nothing
    // is stored or queued, so a mere read leaves no trace in the save.
    VariableData d = VariableTracker::GetDataAnyWay("fresh");
    EXPECT_EQ(d.Key, "fresh");
    EXPECT_EQ(d.CurrentIntValue, 0);
    EXPECT_EQ(VariableTracker::Datas().count("fresh"), 1u);
    EXPECT_FALSE(Preferences::HasKey("Analytics.fresh"));
    EXPECT_TRUE(VariableTracker::SaveQueue().empty());

    VariableTracker::BindKey("fresh");
    EXPECT_TRUE(Preferences::HasKey("Analytics.fresh"));
    EXPECT_EQ(Saved("fresh").Key, "fresh");

    // TryGetData never creates a variable.
    VariableData none;
    EXPECT_FALSE(VariableTracker::TryGetData("never", none));
    EXPECT_EQ(VariableTracker::Datas().count("never"), 0u);
}

TEST_F(VariableTrackerTest, ChangesWaitInTheQueueWhenAutoSaveIsOff) {
    config()._isAutoSave = false;
    VariableTracker::Reset();  // the switch is read when the tracker is first used
    EXPECT_FALSE(VariableTracker::IsAutoSave());
    // With auto-save off a change only marks its key as waiting. Two different keys make two
    // entries, and SaveAllDirty writes both and empties the queue.
    VariableTracker::AddValue("Enemy Kills", 1);
    VariableTracker::AddValue("Level Passed", 1);
    EXPECT_FALSE(Preferences::HasKey("Analytics.Enemy Kills"));
    EXPECT_EQ(VariableTracker::SaveQueue().size(), 2u);
    VariableTracker::SaveAllDirty();
    EXPECT_TRUE(VariableTracker::SaveQueue().empty());
    EXPECT_EQ(Saved("Enemy Kills").CurrentIntValue, 1);
    EXPECT_EQ(Saved("Level Passed").CurrentIntValue, 1);
}

TEST_F(VariableTrackerTest, WithTrackingOffEveryOperationDoesNothing) {
    // This value is stored while tracking is on, to show below that switching tracking off hides
    // the record but does not erase it.
    VariableTracker::AddValue("kept", 3);
    config().EnableVariableTracking = false;
    engine::Event<int> changed;
    VariableTracker::UpdateValue("x", 1);
    VariableTracker::UpdateValue("x", 1.0f);
    VariableTracker::AddValue("x", 1);
    VariableTracker::AddValue("kept", 1);
    VariableTracker::BindKey("x");
    VariableTracker::StartTrack("x", 1, changed);
    EXPECT_EQ(changed.Count(), 0u);
    // The matching StartTrack did nothing, so x is not being tracked. With tracking on this call
    // would throw; with it off it must stay silent.
    EXPECT_NO_THROW(VariableTracker::EndTrack("x"));
    VariableTracker::SaveAllDirty();
    VariableData d;
    // A value left over from before the call must not pass for an answer: TryGetData returns false
    // and also resets the output record.
    d.CurrentIntValue = 9;
    EXPECT_FALSE(VariableTracker::TryGetData("kept", d));
    EXPECT_EQ(d.CurrentIntValue, 0);
    EXPECT_FALSE(Preferences::HasKey("Analytics.x"));
    EXPECT_EQ(game::TrackingVariable("x").GetData().CurrentIntValue, 0);
    config().EnableVariableTracking = true;
    // Still 3, not 4: the AddValue made while tracking was off was dropped, not held back for
    // later.
    EXPECT_EQ(VariableTracker::GetDataAnyWay("kept").CurrentIntValue, 3);
}

TEST_F(VariableTrackerTest, DataChangeIsRaisedWithEveryNewRecord) {
    std::vector<int> seen;
    auto handler = engine::Delegate<void(const VariableData&)>::FromCallable(
        [&seen](const VariableData& d) { seen.push_back(d.CurrentIntValue); });
    // DataChange is static and the handler refers to the local vector, so it has to be removed
    // before the test ends. Remove needs the same delegate, which is why it is held in a variable.
    VariableTracker::DataChange.Add(handler);
    VariableTracker::UpdateValue("a", 3);
    VariableTracker::AddValue("a", 2);
    // Binding an existing key changes no number but still raises the event, hence the second 5.
    VariableTracker::BindKey("a");
    VariableTracker::DataChange.Remove(handler);
    EXPECT_EQ(seen, (std::vector<int>{3, 5, 5}));
}

TEST_F(VariableTrackerTest, TrackingVariableBindsAVariableNeverFed) {
    game::TrackingVariable tv("Enemy Kills");
    EXPECT_EQ(tv.GetData().Key, "Enemy Kills");
    EXPECT_TRUE(Preferences::HasKey("Analytics.Enemy Kills"));
    // The variable object looks its record up again on each GetData, so a later change made
    // through the tracker shows in it.
    VariableTracker::AddValue("Enemy Kills", 2);
    EXPECT_EQ(tv.GetData().CurrentIntValue, 2);
}

TEST_F(VariableTrackerTest, AnUnreadableSavedVariableCountsAsNeverFed) {
    Preferences::SetString("Analytics.bad", "{broken");
    persistence_test::LogCapture log;
    VariableData d;
    EXPECT_FALSE(VariableTracker::TryGetData("bad", d));
    EXPECT_NE(log.Text().find("Analytics.bad"), std::string::npos);
    // The first change starts from zero and replaces the broken text in the store with a readable
    // record.
    VariableTracker::AddValue("bad", 1);
    EXPECT_EQ(Saved("bad").CurrentIntValue, 1);
}

TEST(VariableDataTest, ValuePropertiesFollowTheType) {
    VariableData d;
    d.CurrentIntValue = 4;
    d.CurrentFloatValue = 1.5f;
    EXPECT_EQ(d.CurrentValue(), 4.0f);
    // A new record is of integer type, so float input is converted: the fraction is cut toward
    // zero (-2.9 gives -2, not -3), NaN becomes 0, and 1e20 is held at the largest integer.
    d.SetMaxValue(-2.9f);
    EXPECT_EQ(d.MaxIntValue, -2);
    d.SetAddValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(d.AddIntValue, 0);
    d.SetReducedValue(1e20f);
    EXPECT_EQ(d.ReducedIntValue, std::numeric_limits<int32_t>::max());
    // Changing the type converts nothing; it only selects the other set of fields, so the 1.5
    // stored at the start comes back.
    d.Type = game::TrackingVariableType::Float;
    EXPECT_EQ(d.CurrentValue(), 1.5f);
    d.SetCurrentValue(7.25f);
    EXPECT_EQ(d.CurrentFloatValue, 7.25f);
    EXPECT_EQ(d.GetValue(TrackingType::Current), 7.25f);
    EXPECT_THROW(d.GetValue(static_cast<TrackingType>(4)), std::out_of_range);
    // A type outside the enumeration, as a cast can produce, is refused when a value is read
    // instead of falling back to one of the two sets.
    d.Type = static_cast<game::TrackingVariableType>(2);
    EXPECT_THROW(d.MaxValue(), std::out_of_range);
    try {
        VariableData().GetValue(static_cast<TrackingType>(-1));
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "trackingType");
    }
}

TEST(AnalyticsExtensionsTest, MemberKeyIsTheFullTypeNameAndTheMember) {
    EXPECT_EQ(game::AnalyticsExtensions::GetMemberKey<game::TrackMaxScoreExample>("Score"),
              "game::TrackMaxScoreExample.Score");
    game::VariableData unused;
    // The type can also be deduced from an object; its contents play no part in the key.
    EXPECT_EQ(game::AnalyticsExtensions::GetMemberKey(unused, "Key"), "game::VariableData.Key");
}

}  // namespace
