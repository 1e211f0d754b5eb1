/*
 * Checks how values travel between the typed save calls, the key registry and the preference
 * store. A typed save writes the value in its own kind, with records as JSON text, and registers a
 * new key in a numbered slot; the key listing walks those slots. Many tests therefore save through
 * one layer and read through the other, to pin the stored format itself. The fixture gives each
 * test an empty store, and its restart reopens the same folder, so whatever is read afterwards
 * came from the saved data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "PersistenceFixture.h"
#include "engine/alloc/AllocationCounter.h"
#include "game/meta/QuestData.h"
#include "game/meta/RealTimeTimerSaveData.h"
#include "game/meta/SkinsManagerSaveData.h"
#include "game/meta/UnlockableItemSaveData.h"
#include "game/persistence/PrefsSavingType.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/VariableData.h"

using engine::Preferences;
using engine::ValueKind;
using game::PrefsSavingType;
using game::SaveSystem;
using persistence_test::LogCapture;

namespace {

class SaveSystemTest : public persistence_test::PersistenceTest {};

// Walks the lazy key sequence to its end at once, so the result is a snapshot that later saves do
// not change.
std::vector<std::string> AllKeys() {
    return SaveSystem::GetAllKeys().ToVector();
}

TEST_F(SaveSystemTest, TheShippedConfigUsesThePreferenceStore) {
    ASSERT_NE(SaveSystem::SaveConfig(), nullptr);
    // The cast gives null for any other backend. The tests below that read registry slots straight
    // from the store depend on this one.
    EXPECT_NE(dynamic_cast<PrefsSavingType*>(&SaveSystem::Backend()), nullptr);
}

TEST_F(SaveSystemTest, RegistryRecordsKeysInFirstSaveOrder) {
    SaveSystem::Save("A", 1);
    SaveSystem::Save("B", std::string("two"));
    SaveSystem::Save("C", 3.5f);
    // The registry has three kinds of entries: ss.keysCount holds the number of slots, ss.N the
    // key in slot N, and an ss i. entry the slot of a key. The default of -5 for B cannot be
    // mistaken for a stored slot.
    EXPECT_EQ(Preferences::GetInt("ss.keysCount"), 3);
    EXPECT_EQ(Preferences::GetString("ss.0"), "A");
    EXPECT_EQ(Preferences::GetString("ss.1"), "B");
    EXPECT_EQ(Preferences::GetString("ss.2"), "C");
    EXPECT_EQ(Preferences::GetInt("ss i.B", -5), 1);
    EXPECT_EQ(AllKeys(), (std::vector<std::string>{"A", "B", "C"}));

    // Saving again, with any value or kind, adds no slot.
    SaveSystem::Save("B", 7);
    // This turns A from an integer into JSON text, yet it keeps slot 0.
    SaveSystem::Save("A", game::UnlockableItemSaveData{});
    EXPECT_EQ(Preferences::GetInt("ss.keysCount"), 3);

    SaveSystem::DeleteKey("B");
    EXPECT_FALSE(SaveSystem::HasKey("B"));
    // A delete marks the key's index entry with -1 instead of removing it; the default of 0 shows
    // that the -1 is really stored.
    EXPECT_EQ(Preferences::GetInt("ss i.B", 0), -1);
    EXPECT_EQ(AllKeys(), (std::vector<std::string>{"A", "C"}));
    // The count does not shrink on a delete. Lowering it would make the next new key land on slot
    // 2, which C still holds.
    EXPECT_EQ(Preferences::GetInt("ss.keysCount"), 3);

    // A key saved again after its delete is listed again, once.
    SaveSystem::Save("B", 9);
    // B comes last because it took the new slot 3 and did not return to slot 1.
    EXPECT_EQ(AllKeys(), (std::vector<std::string>{"A", "C", "B"}));

    // The count is read from the store after a restart, so new keys take new slots.
    Restart();
    // Slots 0 to 3 are used up by A, the first B, C and the second B, so D gets slot 4. A count
    // starting again from zero would overwrite A.
    SaveSystem::Save("D", 4);
    EXPECT_EQ(Preferences::GetString("ss.4"), "D");
    EXPECT_EQ(AllKeys(), (std::vector<std::string>{"A", "C", "B", "D"}));
}

TEST_F(SaveSystemTest, DeleteAllEmptiesTheRegistryAndSlotsStartAgain) {
    SaveSystem::Save("A", 1);
    SaveSystem::Save("B", 2);
    SaveSystem::DeleteAll();
    // The store must be empty of everything, including the registry's own count, slot and index
    // entries.
    EXPECT_TRUE(Preferences::Store().Keys().empty());
    EXPECT_TRUE(AllKeys().empty());
    SaveSystem::Save("C", 3);
    // A count remembered from before the deletion would give 3 here.
    EXPECT_EQ(Preferences::GetInt("ss.keysCount"), 1);
    EXPECT_EQ(AllKeys(), (std::vector<std::string>{"C"}));
}

TEST_F(SaveSystemTest, TheKeySequenceIsLazyAndEveryWalkStartsAtTheFirstSlot) {
    SaveSystem::Save("A", 1);
    game::KeySequence keys = SaveSystem::GetAllKeys();
    SaveSystem::Save("B", 2);  // saved after the sequence was made, before it was walked
    EXPECT_EQ(keys.ToVector(), (std::vector<std::string>{"A", "B"}));
    // A second walk gives the full list again, so the first one used nothing up.
    EXPECT_EQ(keys.ToVector(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(SaveSystemTest, LoadingAMissingKeyGivesTheDefaultAndWritesNothing) {
    EXPECT_EQ(SaveSystem::Load("n", 5), 5);
    EXPECT_EQ(SaveSystem::Load("f", 1.5f), 1.5f);
    EXPECT_EQ(SaveSystem::Load("s", "dflt"), "dflt");
    game::SkinsManagerSaveData def;
    def.SelectedIndex = 4;
    // The default comes back with its own values, not as a freshly made record.
    EXPECT_EQ(SaveSystem::Load("r", def).SelectedIndex, 4);
    EXPECT_FALSE(
        SaveSystem::Load<std::optional<game::UnlockableItemSaveData>>("o", std::nullopt).has_value());
    // No registry entries may appear either, or merely reading a key would make it show up in the
    // listing.
    EXPECT_TRUE(Preferences::Store().Keys().empty());
}

// Each value type is stored in its kind; records as compact JSON with members in declaration
// order, enumerations as integers, 64-bit integers exact.
TEST_F(SaveSystemTest, ValueEncodings) {
    SaveSystem::Save("int", -3);
    SaveSystem::Save("float", 0.25f);
    SaveSystem::Save("text", std::string("{not json}"));

    game::VariableData v("Enemy Kills");
    v.MaxIntValue = 3;
    v.CurrentIntValue = 1;
    v.AddIntValue = 3;
    v.ReducedIntValue = -2;
    v.CurrentFloatValue = 2.5f;
    game::RealTimeTimerSaveData timer;
    // This value is above 2 to the power of 53, so passing through a double on the way would
    // change its last digits.
    timer.DataForSerializable = 638'712'345'678'901'234;
    game::UnlockableItemSaveData unlock;
    unlock.IsUnlocked = true;
    game::SkinsManagerSaveData skins;
    skins.OpenedIndexes = {0, 2, 5};
    skins.NextItemProgress = 0.5f;
    skins.SelectedIndex = 2;
    game::QuestData quest;
    quest.ScriptableName = "KillQuest";
    quest.StartData = v;
    // The quest holds a copy of v, so changing the type here leaves v itself at type 0.
    quest.StartData.Type = game::TrackingVariableType::Float;
    quest.StartTime = std::numeric_limits<uint64_t>::max();
    quest.Time = 864'000'000'000;

    SaveSystem::Save("v", v);
    SaveSystem::Save("timer", timer);
    // An optional with a value is stored exactly like the bare record, with no wrapper around it.
    SaveSystem::Save("unlock", std::optional<game::UnlockableItemSaveData>(unlock));
    SaveSystem::Save("skins", skins);
    SaveSystem::Save("quest", quest);

    EXPECT_EQ(Preferences::KindOf("int"), ValueKind::Int);
    EXPECT_EQ(Preferences::KindOf("float"), ValueKind::Float);
    EXPECT_EQ(Preferences::GetString("text"), "{not json}");
    const std::string vJson =
        R"({"Key":"Enemy Kills","Type":0,"MaxIntValue":3,"CurrentIntValue":1,"AddIntValue":3,"ReducedIntValue":-2,)"
        R"("MaxFloatValue":0.0,"CurrentFloatValue":2.5,"AddFloatValue":0.0,"ReducedFloatValue":0.0})";
    EXPECT_EQ(Preferences::GetString("v"), vJson);
    EXPECT_EQ(Preferences::GetString("timer"), R"({"DataForSerializable":638712345678901234})");
    EXPECT_EQ(Preferences::GetString("unlock"), R"({"IsUnlocked":true,"IsRewardEarned":false})");
    EXPECT_EQ(Preferences::GetString("skins"),
              R"({"OpenedIndexes":[0,2,5],"NextItemProgress":0.5,"SelectedIndex":2})");
    // The nested record must be written just as it is on its own, apart from the type. The 8 is
    // the length of the replaced piece, quotes and colon included.
    std::string questStart = vJson;
    questStart.replace(questStart.find("\"Type\":0"), 8, "\"Type\":1");
    EXPECT_EQ(Preferences::GetString("quest"),
              R"({"ScriptableName":"KillQuest","StartData":)" + questStart +
                  R"(,"StartTime":18446744073709551615,"Time":864000000000})");
    for (const char* k : {"int", "float", "text", "v", "timer", "unlock", "skins", "quest"})
        EXPECT_EQ(Preferences::KindOf(k) == ValueKind::None, false) << k;
    // Eight saves give eight keys: the record nested in the quest is not registered separately.
    EXPECT_EQ(AllKeys().size(), 8u);
}

// Save, restart the game (close and reopen the store), load: every record type comes back equal.
TEST_F(SaveSystemTest, EveryRecordTypeSurvivesARestart) {
    game::VariableData v("Level Passed");
    v.Type = game::TrackingVariableType::Float;
    // 12.75 and -1.5 are exact in binary, so a difference after loading cannot be blamed on
    // rounding.
    v.MaxFloatValue = 12.75f;
    v.CurrentFloatValue = -1.5f;
    v.ReducedIntValue = std::numeric_limits<int32_t>::min();
    game::RealTimeTimerSaveData timer;
    timer.DataForSerializable = std::numeric_limits<int64_t>::max();
    game::UnlockableItemSaveData unlock;
    unlock.IsUnlocked = true;
    unlock.IsRewardEarned = true;
    game::SkinsManagerSaveData skins;
    // The indexes are deliberately out of order, to show that loading does not sort them.
    skins.OpenedIndexes = {3, 1};
    skins.NextItemProgress = 0.75f;
    skins.SelectedIndex = 1;
    game::QuestData quest;
    quest.ScriptableName = "Убить врагов";
    quest.StartData = v;
    quest.StartTime = 1;
    quest.Time = 2;

    SaveSystem::Save("Analytics.Level Passed", v);
    SaveSystem::Save("Meta.Daily.Timer", timer);
    SaveSystem::Save("Unlocks.Gun", unlock);
    SaveSystem::Save("Unlocks.Opt", std::optional<game::UnlockableItemSaveData>(unlock));
    SaveSystem::Save("Skins", skins);
    SaveSystem::Save("Quests.0", quest);
    Restart();

    // Two records count as equal when they write the same JSON, which compares all written members
    // without needing an equality operator on each type.
    auto same = [](const auto& a, const auto& b) { return game::WriteRecord(a) == game::WriteRecord(b); };
    EXPECT_TRUE(same(SaveSystem::Load("Analytics.Level Passed", game::VariableData()), v));
    EXPECT_TRUE(same(SaveSystem::Load("Meta.Daily.Timer", game::RealTimeTimerSaveData()), timer));
    EXPECT_TRUE(same(SaveSystem::Load("Unlocks.Gun", game::UnlockableItemSaveData()), unlock));
    // The default is empty, so a value here can only have come from the store.
    auto opt = SaveSystem::Load<std::optional<game::UnlockableItemSaveData>>("Unlocks.Opt", std::nullopt);
    ASSERT_TRUE(opt.has_value());
    EXPECT_TRUE(same(*opt, unlock));
    auto loadedSkins = SaveSystem::Load("Skins", game::SkinsManagerSaveData());
    EXPECT_EQ(loadedSkins.OpenedIndexes, skins.OpenedIndexes);
    EXPECT_TRUE(same(loadedSkins, skins));
    auto loadedQuest = SaveSystem::Load("Quests.0", game::QuestData());
    EXPECT_EQ(loadedQuest.ScriptableName, "Убить врагов");
    EXPECT_EQ(loadedQuest.StartData.MaxFloatValue, 12.75f);
    EXPECT_TRUE(same(loadedQuest, quest));
}

// A key saved again is rewritten in place: each save stores what a fresh write of the record gives
// (strings growing and shrinking, a float turning non-finite and back, another enumerator), and
// once its strings have room, writing the record's text allocates nothing.
TEST_F(SaveSystemTest, ARecordSavedAgainStoresWhatAFreshWriteGives) {
    struct Case {
        const char* name;
        const char* key;
        float maxFloat;
        game::TrackingVariableType type;
        uint64_t time;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The order matters, because each case overwrites the one before: the strings grow, become
    // empty and grow again, and the float goes from 1.5 to NaN and back to finite values. Anything
    // left over from the previous record would show in the comparison.
    const Case cases[] = {
        {"Убить врагов", "Enemy Kills", 1.5f, game::TrackingVariableType::Int, 1},
        {"A much longer quest name than the first one had", "Level Passed", nan,
         game::TrackingVariableType::Float, 639338022236318321ull},
        {"", "K", -0.0f, game::TrackingVariableType::Int, 0},
        {"Short", "Currency.Coins", 12.75f, game::TrackingVariableType::Float, 7},
    };
    // One buffer serves all the cases, so the reused text is tested along with the stored one.
    game::RecordText text;
    for (const Case& c : cases) {
        game::QuestData q;
        q.ScriptableName = c.name;
        q.StartData = game::VariableData(c.key);
        q.StartData.MaxFloatValue = c.maxFloat;
        q.StartData.Type = c.type;
        q.Time = c.time;
        SaveSystem::Save("Quests.0", q);
        EXPECT_EQ(Preferences::GetString("Quests.0"), game::WriteRecord(q)) << c.name;
        EXPECT_EQ(game::WriteRecord(q, text), game::WriteRecord(q)) << c.name;
    }
    game::QuestData q;
    q.ScriptableName = "Short";
    q.StartData = game::VariableData("Level Passed");
    // This write, outside the measured part, gives the buffer's strings their room for this name
    // and key. Only numbers change after it.
    game::WriteRecord(q, text);
    q.StartData.CurrentFloatValue = 3.25f;
    q.Time = 99;
    // Nothing but the write into the reused buffer may stand between the two counts. The
    // one-argument form, which returns a new text, is called only after the check.
    const long before = allocations::Count();
    game::WriteRecord(q, text);
    EXPECT_EQ(allocations::Count() - before, 0);
    EXPECT_EQ(text.text, game::WriteRecord(q));
}

// Stored texts a record cannot be read from give the caller's default; only unreadable ones
// (not empty ones) are worth a warning, and it names the key.
TEST_F(SaveSystemTest, UnreadableRecordTextsGiveTheDefault) {
    struct Case {
        const char* text;
        bool warns;
    };
    // After the empty text come plain words, JSON cut short, an array in place of an object, a
    // string and a fraction in place of a boolean, and a bare null.
    const Case cases[] = {
        {"", false},
        {"not json", true},
        {"{\"IsUnlocked\": tru", true},
        {"[1, 2]", true},
        {"{\"IsUnlocked\": \"yes\"}", true},
        {"{\"IsUnlocked\": 2.5}", true},
        {"null", true},
    };
    game::UnlockableItemSaveData def;
    // A newly made record has this flag off, so finding it on proves that the caller's default was
    // returned, and not an empty or half-read record.
    def.IsRewardEarned = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Preferences::SetString("Unlocks.X", c.text);
        // A new capture for each case keeps an earlier warning from counting for a later text.
        LogCapture log;
        EXPECT_TRUE(SaveSystem::Load("Unlocks.X", def).IsRewardEarned);
        EXPECT_EQ(log.Text().find("'Unlocks.X'") != std::string::npos, c.warns) << log.Text();
    }
    // A variable whose Type is outside the enumeration is unreadable too (its statistics would
    // throw later), while a key of another kind quietly gives the default.
    Preferences::SetString("Analytics.V", R"({"Key":"V","Type":7,"CurrentIntValue":3})");
    // The text is valid JSON with a readable Key, yet the default's key d comes back: one bad
    // enumerator rejects the record as a whole.
    EXPECT_EQ(SaveSystem::Load("Analytics.V", game::VariableData("d")).Key, "d");
    Preferences::SetInt("Skins", 3);
    EXPECT_EQ(SaveSystem::Load("Skins", game::SkinsManagerSaveData()).SelectedIndex, 0);
}

TEST_F(SaveSystemTest, MembersTheTextLacksKeepTheirZeroValue) {
    Preferences::SetString("q", R"({"ScriptableName":"Q","Time":5,"Unknown":1})");
    game::QuestData def;
    // The text has no StartTime, and the result must be 0, not this 77. Once a text is readable
    // the default plays no part, and its members do not fill the gaps. The member named Unknown is
    // ignored.
    def.StartTime = 77;
    game::QuestData q = SaveSystem::Load("q", def);
    EXPECT_EQ(q.ScriptableName, "Q");
    EXPECT_EQ(q.Time, 5u);
    EXPECT_EQ(q.StartTime, 0u);
    EXPECT_EQ(q.StartData.Key, "");
}

// JSON has no NaN or infinity: such a float is written as null. The record still loads, with
// that one member at zero, instead of being lost as a whole.
TEST_F(SaveSystemTest, ANonFiniteFloatDoesNotMakeTheRecordUnreadable) {
    game::VariableData v("speed");
    v.Type = game::TrackingVariableType::Float;
    v.MaxFloatValue = std::numeric_limits<float>::infinity();
    v.CurrentFloatValue = std::numeric_limits<float>::quiet_NaN();
    v.AddFloatValue = 4.5f;
    SaveSystem::Save("Analytics.speed", v);
    // The default has another key, so getting speed back shows that the stored record was read and
    // not replaced.
    game::VariableData back = SaveSystem::Load("Analytics.speed", game::VariableData("default"));
    EXPECT_EQ(back.Key, "speed");
    EXPECT_EQ(back.AddFloatValue, 4.5f);
    EXPECT_EQ(back.MaxFloatValue, 0.0f);
    EXPECT_EQ(back.CurrentFloatValue, 0.0f);
}

TEST_F(SaveSystemTest, LoadRawReportsAnyKindAsText) {
    Preferences::SetInt("i", -1);
    Preferences::SetInt("j", 42);
    Preferences::SetFloat("f", -1.0f);
    Preferences::SetFloat("g", 1.5f);
    Preferences::SetFloat("h", 0.1f);
    Preferences::SetString("s", "abc");
    EXPECT_EQ(SaveSystem::LoadRaw("i"), "-1");
    EXPECT_EQ(SaveSystem::LoadRaw("j"), "42");
    // A whole float is written without a fraction, so -1.0 and the integer -1 give the same text
    // and the kind cannot be told from it.
    EXPECT_EQ(SaveSystem::LoadRaw("f"), "-1");
    EXPECT_EQ(SaveSystem::LoadRaw("g"), "1.5");
    // The shortest text that gives the same float back is used, not the longer decimal expansion
    // of the nearest binary value to 0.1.
    EXPECT_EQ(SaveSystem::LoadRaw("h"), "0.1");
    EXPECT_EQ(SaveSystem::LoadRaw("s"), "abc");
    EXPECT_EQ(SaveSystem::LoadRaw("missing"), "");
}

TEST_F(SaveSystemTest, SaveRawStoresTheKindTheTextParsesAs) {
    struct Case {
        const char* text;
        ValueKind kind;
        const char* raw;  // what LoadRaw then reports
    };
    // An integer is tried first, then a float, and anything else stays a string. 2147483648 is one
    // above the largest 32-bit integer, so it becomes a float. The whole text has to parse, which
    // rules out spaces at either end, the decimal comma and the hexadecimal form, and 1e99 stays
    // text because it is beyond the range of a float.
    const Case cases[] = {
        {"12", ValueKind::Int, "12"},
        {"-7", ValueKind::Int, "-7"},
        {"2147483647", ValueKind::Int, "2147483647"},
        {"2147483648", ValueKind::Float, "2147483600"},  // the shortest text of that float
        {"1.5", ValueKind::Float, "1.5"},
        {"-0.25", ValueKind::Float, "-0.25"},
        {"1e3", ValueKind::Float, "1000"},
        {"abc", ValueKind::String, "abc"},
        {"", ValueKind::String, ""},
        {" 12", ValueKind::String, " 12"},
        {"12 ", ValueKind::String, "12 "},
        {"1,5", ValueKind::String, "1,5"},
        {"1e99", ValueKind::String, "1e99"},
        {"0x10", ValueKind::String, "0x10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same key is overwritten in each round, so the stored kind must also change when the
        // previous value had another one.
        SaveSystem::SaveRaw("raw", c.text);
        EXPECT_EQ(Preferences::KindOf("raw"), c.kind);
        EXPECT_EQ(SaveSystem::LoadRaw("raw"), c.raw);
    }
    // SaveRaw does not register: only a key an earlier Save registered is listed.
    EXPECT_TRUE(AllKeys().empty());
    SaveSystem::Save("raw", 1);
    // The raw write turns the value from an integer into text without touching the registry, so
    // the key stays listed once.
    SaveSystem::SaveRaw("raw", "abc");
    EXPECT_EQ(AllKeys(), (std::vector<std::string>{"raw"}));
}

}  // namespace
