/*
 * Checks the text listing of saved keys against a store filled partly through the save system and
 * partly behind its back. The listing follows the key registry, in the order of first saves, and
 * looks up each value as it prints.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "PersistenceFixture.h"
#include "game/meta/UnlockableItemSaveData.h"
#include "game/persistence/ListSaves.h"
#include "game/persistence/SaveSystem.h"

namespace {

class ListSavesTest : public persistence_test::PersistenceTest {};

TEST_F(ListSavesTest, PrintsEveryRegisteredKeyWithItsKindAndValue) {
    std::ostringstream empty;
    game::PrintSaves(empty);
    EXPECT_EQ(empty.str(), "no saved keys\n");

    game::SaveSystem::Save("LevelIndex", 3);
    game::SaveSystem::Save("Volume", 0.5f);
    // The line break inside the value must come out as a backslash and an n, so that each key
    // keeps to one line.
    game::SaveSystem::Save("Name", std::string("Игрок\nдва"));
    game::UnlockableItemSaveData u;
    u.IsUnlocked = true;
    game::SaveSystem::Save("Unlocks.Gun", u);
    game::SaveSystem::Save("Gone", 1);
    // A key deleted through the save system leaves the listing entirely.
    game::SaveSystem::DeleteKey("Gone");
    engine::Preferences::SetInt("Sound_Enabled", 1);  // outside the registry: not listed
    engine::Preferences::DeleteKey("Volume");         // registered but removed behind the save system's back

    std::ostringstream out;
    game::PrintSaves(out);
    EXPECT_EQ(out.str(),
              "LevelIndex (int) = 3\n"
              "Volume (missing)\n"
              "Name (text) = Игрок\\nдва\n"
              "Unlocks.Gun (text) = {\"IsUnlocked\":true,\"IsRewardEarned\":false}\n");
}

}  // namespace
