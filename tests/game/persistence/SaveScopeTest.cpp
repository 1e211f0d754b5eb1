// Saves grouped by a SaveScope land together with their key registry entries, or not at all.
#include <gtest/gtest.h>

#include <stdexcept>

#include "PersistenceFixture.h"
#include "game/persistence/PrefsSavingType.h"
#include "game/persistence/SaveSystem.h"

namespace {

using engine::Preferences;
using game::PrefsSavingType;
using game::SaveScope;
using game::SaveSystem;

class SaveScopeTest : public persistence_test::PersistenceTest {};

TEST_F(SaveScopeTest, AScopeLandsItsSavesAndTheirRegistryTogether) {
    SaveSystem::Save("Currency.Coins", 100);
    {
        SaveScope purchase;
        SaveSystem::Save("Currency.Coins", 40);
        SaveSystem::Save("shop.Hat.m", 1);
    }
    Restart();
    EXPECT_EQ(SaveSystem::Load("Currency.Coins", 0), 40);
    EXPECT_EQ(SaveSystem::Load("shop.Hat.m", 0), 1);
    EXPECT_EQ(SaveSystem::GetAllKeys().ToVector(),
              (std::vector<std::string>{"Currency.Coins", "shop.Hat.m"}));
}

// A rolled-back first save of a key takes its registry slot back with it; the next save of a
// new key gets that slot, not one past a slot that no longer exists.
TEST_F(SaveScopeTest, ARolledBackScopeLeavesTheValuesAndTheRegistryAsTheyWere) {
    SaveSystem::Save("Currency.Coins", 100);
    try {
        SaveScope purchase;
        SaveSystem::Save("Currency.Coins", 40);
        SaveSystem::Save("shop.Hat.m", 1);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(SaveSystem::Load("Currency.Coins", 0), 100);
    EXPECT_FALSE(SaveSystem::HasKey("shop.Hat.m"));
    EXPECT_EQ(PrefsSavingType::Counts(), 1);
    SaveSystem::Save("Unlocks.Hat", std::string("{}"));
    EXPECT_EQ(Preferences::GetString("ss.1"), "Unlocks.Hat");
    EXPECT_EQ(SaveSystem::GetAllKeys().ToVector(),
              (std::vector<std::string>{"Currency.Coins", "Unlocks.Hat"}));
}

}  // namespace
