// The game's developer console commands in the real game scene: the console exists only where its
// configuration allows it, every command does what it says, the mended edges (saturated currency
// sums, field writes checked like the load, references refused), and a table of bad input that
// is refused with the reason and changes nothing.
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/console/Console.h"
#include "game/combat/Damageable.h"
#include "game/devtools/ConsoleCommands.h"
#include "game/devtools/ConsoleSpawner.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/player/Player.h"
#include "game/gameplay/weapon/WeaponConfig.h"
#include "game/meta/Currency.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

using engine::Console;
using engine::ConsoleLine;
using game::LevelManager;

class ConsoleCommandsTest : public flowtest::FlowFixture {
  protected:
    // The development flag is static and outlives the test, so it is cleared here; otherwise a
    // later test could start as a development run.
    void TearDown() override {
        engine::Application::SetDevelopmentBuild(false);
        FlowFixture::TearDown();
    }
    // The game scene of a development run (or not), after its first frame built the level.
    void StartGame(bool dev = true) {
        // The flag must be set before the scene loads, because the load decides whether the
        // console is created. With false, DeveloperConsole::Instance() stays null.
        engine::Application::SetDevelopmentBuild(dev);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(engine::SceneLoader::LoadScene("Game"));
        Frames(2);
    }
    struct Run {
        int failures = 0;
        std::string text;  // every line printed, one per line
    };
    // Runs one console line, which may hold several commands separated by semicolons. The result
    // carries the number of failures and the printed text, each line ended by a newline, so exact
    // comparisons need the final "\n".
    Run Exec(const std::string& line) {
        Run r;
        for (const ConsoleLine& l : Console::Execute(line, &r.failures)) r.text += l.text + "\n";
        return r;
    }
    static game::Currency* Coins() { return game::CurrencyParser::Parse("Coins"); }
    // Null while there is no player. The damageable is looked up on each call, so after a level
    // change the caller gets the current player's and not an earlier one.
    static game::Damageable* PlayerDamageable() {
        return game::Player::Instance() ? game::Player::Instance()->GetDamageable() : nullptr;
    }
};

TEST_F(ConsoleCommandsTest, TheConsoleExistsOnlyWhereItsConfigurationAllowsIt) {
    struct Case {
        const char* config;  // ConsoleConfig fields
        bool dev;
        bool on;
    };
    // The console is on when it is enabled outright, or when the automatic setting meets a
    // development build. The first two rows differ only in the build, true giving on and false
    // giving off; the last is on without a development build.
    const Case cases[] = {
        {R"("_enableDebugConsole": false, "_isAutoEnableIfDebugBuild": true)", true, true},
        {R"("_enableDebugConsole": false, "_isAutoEnableIfDebugBuild": true)", false, false},
        {R"("_enableDebugConsole": false, "_isAutoEnableIfDebugBuild": false)", true, false},
        {R"("_enableDebugConsole": true, "_isAutoEnableIfDebugBuild": false)", false, true},
    };
    for (const Case& c : cases) {
        game::ConsoleConfig cfg;
        engine::Application::SetDevelopmentBuild(c.dev);
        engine::LoadContext lc;
        engine::ReadFields(cfg, engine::Json::parse(std::string("{") + c.config + "}"), lc);
        EXPECT_EQ(cfg.EnableDebugConsole(), c.on) << c.config << " dev " << c.dev;
    }
    // The shipped configuration in a run without --dev: no console, and no command runs.
    StartGame(false);
    EXPECT_EQ(game::DeveloperConsole::Instance(), nullptr);
    EXPECT_FALSE(Console::IsEnabled());
    const int before = Coins()->Count();
    Run r = Exec("currency.set Coins 500; player.kill");
    // The line holds two commands but counts as one failure with one message: while the console is
    // off, the line is refused as a whole. The coins and the living player confirm that neither
    // command ran.
    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(r.text, std::string(Console::kOffMessage) + "\n");
    EXPECT_EQ(Coins()->Count(), before);
    ASSERT_NE(PlayerDamageable(), nullptr);
    EXPECT_TRUE(PlayerDamageable()->IsAlive());
}

TEST_F(ConsoleCommandsTest, ADevelopmentRunHasOneConsoleAcrossSceneLoads) {
    StartGame();
    game::DeveloperConsole* console = game::DeveloperConsole::Instance();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(Console::IsEnabled());
    // The second load must find the console of the first one and keep it, hence the comparison of
    // pointers and not just a check for null.
    ASSERT_TRUE(engine::SceneLoader::LoadScene("Game"));
    Frames(1);
    EXPECT_EQ(game::DeveloperConsole::Instance(), console);
    EXPECT_EQ(Exec("currency.list").text, "0 : Coins\n");
}

TEST_F(ConsoleCommandsTest, CurrencySumsStayWithinTheirLimits) {
    StartGame();
    struct Case {
        const char* line;
        int coins;
    };
    // The rows build on each other, so their order matters. 2147483000 + 1000 would be 2147484000,
    // above the int maximum, and stops at 2147483647; adding -2147483648 to that gives -1, which
    // is stored as 0. Later 250 - 50 leaves the 200 that the check after the loop raises to 205.
    const Case cases[] = {
        {"currency.set Coins 2147483000", 2147483000},
        {"currency.add Coins 1000", 2147483647},  // saturates instead of wrapping
        {"currency.add 0 -2147483648", 0},        // by index; never below 0
        {"currency.set Coins -5", 0},             // a negative set stores 0
        {"currency.add -5", 0},                   // every currency
        {"currency.set 250", 250},
        {"currency.add Coins -50", 200},
    };
    for (const Case& c : cases) {
        Run r = Exec(c.line);
        EXPECT_EQ(r.failures, 0) << c.line << "\n" << r.text;
        EXPECT_EQ(Coins()->Count(), c.coins) << c.line;
    }
    EXPECT_EQ(Exec("currency.add Coins 5").text, "Coins : 205\n");
    // Saved at once under the currency's key.
    EXPECT_EQ(engine::Preferences::Store().GetInt(Coins()->PrefsKey(), -1), 205);
}

TEST_F(ConsoleCommandsTest, PlayerDamageablesAndImmortality) {
    StartGame();
    game::Damageable* player = PlayerDamageable();
    ASSERT_NE(player, nullptr);
    // Without an argument the command only reports the state; with 0 or 1 it sets it.
    EXPECT_EQ(Exec("player.immortal").text, "player immortal: 0\n");
    EXPECT_EQ(Exec("player.immortal 1").failures, 0);
    EXPECT_TRUE(player->IsImmortal());
    // An ordinary kill is turned down while the player is immortal. This is the contrast to
    // player.kill at the end of the test, which succeeds in the same state.
    EXPECT_FALSE(player->TryKill());
    EXPECT_TRUE(player->IsAlive());

    // Index 0 is the player; the enemies follow.
    auto all = game::DamageableConsoleCommands::All();
    // The test needs the player and at least one enemy, since index 1 is read next.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], player);
    game::Damageable* enemy = all[1];
    Run byIndex = Exec("damageable.kill 1");
    EXPECT_EQ(byIndex.failures, 0) << byIndex.text;
    EXPECT_FALSE(enemy->IsAlive());
    // The list is fetched again because it holds only the living: with the first enemy dead, index
    // 1 now stands for another one.
    game::Damageable* next = game::DamageableConsoleCommands::All()[1];
    // The name is put in quotes so that one containing spaces still reaches the command as a
    // single argument.
    EXPECT_EQ(Exec("damageable.kill \"" + next->GetSceneObject()->Name() + "\"").failures, 0);
    EXPECT_FALSE(next->IsAlive());

    // Killing ignores immortality and leaves it as it was.
    EXPECT_EQ(Exec("player.kill").text, "player killed\n");
    EXPECT_FALSE(player->IsAlive());
    EXPECT_TRUE(player->IsImmortal());
}

// Configurations and fields can be given by name or by index. Reading and writing differ in the
// field name they accept: for _enableDebugConsole, config.get takes enabledebugconsole and
// config.set takes _enabledebugconsole.
TEST_F(ConsoleCommandsTest, FieldsAreReadByTheirShownNameAndWrittenByTheRawOne) {
    StartGame();
    game::WeaponConfig* weapon = game::WeaponConfig::Instance();
    Run fields = Exec("config.fields weaponconfig");
    EXPECT_EQ(fields.text.substr(0, fields.text.find('\n')), "fields: ");
    EXPECT_NE(fields.text.find("0 : maxitemscount int\n"), std::string::npos) << fields.text;
    EXPECT_NE(fields.text.find(" : projectile suctionentitybase\n"), std::string::npos) << fields.text;
    EXPECT_EQ(Exec("config.get weaponconfig maxitemscount").text, "maxitemscount = 10\n");
    EXPECT_EQ(Exec("config.get WeaponConfig 0").text, "maxitemscount = 10\n");

    // The value is fetched through a function, after the command has run, so it is read from the
    // live configuration and not from the command's own output.
    struct Case {
        const char* line;
        std::string (*value)();
        const char* expected;
    };
    // The expected texts are those of std::to_string: 1.5 becomes "1.500000" and a bool becomes
    // "0" or "1". The second row names its field by index, 3 being SuctionSpeed.
    const Case writes[] = {
        {"config.set weaponconfig maxitemscount 3",
         [] { return std::to_string(game::WeaponConfig::Instance()->MaxItemsCount); }, "3"},
        {"config.set weaponconfig 3 1.5",
         [] { return std::to_string(game::WeaponConfig::Instance()->SuctionSpeed); }, "1.500000"},
        {"config.set weaponconfig infiniteammo false",
         [] { return std::to_string(game::WeaponConfig::Instance()->InfiniteAmmo); }, "0"},
        {"config.set consoleconfig _enabledebugconsole 1",
         [] { return std::to_string(game::ConsoleConfig::Instance()->_enableDebugConsole); }, "1"},
    };
    for (const Case& c : writes) {
        Run r = Exec(c.line);
        EXPECT_EQ(r.failures, 0) << c.line << "\n" << r.text;
        EXPECT_EQ(c.value(), c.expected) << c.line;
    }
    // Reading drops the underscore; writing compares the raw name, so the shown name is refused.
    EXPECT_EQ(Exec("config.get consoleconfig enabledebugconsole").text, "enabledebugconsole = true\n");
    // The write asks for 0 while the field holds 1 from the table above, so the check that it is
    // still true shows that the refused write did not get through.
    Run shown = Exec("config.set consoleconfig enabledebugconsole 0");
    EXPECT_EQ(shown.failures, 1);
    EXPECT_NE(shown.text.find("no field 'enabledebugconsole'"), std::string::npos) << shown.text;
    EXPECT_TRUE(game::ConsoleConfig::Instance()->_enableDebugConsole);
    EXPECT_NE(Exec("help config.set").text.find("raw name in lower case"), std::string::npos);
    // The writes changed the existing configuration object in place; code holding a pointer to it
    // sees the new values.
    EXPECT_EQ(weapon, game::WeaponConfig::Instance());
}

TEST_F(ConsoleCommandsTest, ListingsNameWhatTheyCannotList) {
    StartGame();
    Run configs = Exec("config.list");
    EXPECT_EQ(configs.failures, 0) << configs.text;
    EXPECT_NE(configs.text.find(" : consoleconfig\n"), std::string::npos) << configs.text;
    EXPECT_NE(configs.text.find(" : weaponconfig\n"), std::string::npos) << configs.text;
    // A configuration type without an asset is named after the others instead of hiding them.
    OverrideResource("Configs/LoadingConfig", R"({"$type": "Currency"})");
    // Drops the assets already loaded, so that the next listing has to load LoadingConfig again
    // and meets the override, whose type is Currency.
    engine::Resources::UnloadAll();
    Run partial = Exec("config.list");
    EXPECT_NE(partial.text.find(" : weaponconfig\n"), std::string::npos) << partial.text;
    EXPECT_NE(partial.text.find("not listed: game::LoadingConfig"), std::string::npos) << partial.text;
    EXPECT_EQ(partial.text.find(" : loadingconfig\n"), std::string::npos) << partial.text;
}

// Two indices are involved: CurrentLevelIndex belongs to the level being played, LevelIndex to the
// saved progress. level.next and level.previous move the first, here 0 to 1 and back, and leave
// the saved one at 0; level.index writes the saved one.
TEST_F(ConsoleCommandsTest, LevelMovesKeepTheSavedProgress) {
    StartGame();
    ASSERT_EQ(LevelManager::CurrentLevelIndex(), 0);
    game::LevelDataBase* first = LevelManager::CurrentLevelData();
    EXPECT_EQ(Exec("level.next").failures, 0);
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), 1);
    EXPECT_NE(LevelManager::CurrentLevelData(), first);
    // Checks the level data as well as the index, so an index that moved without the level being
    // switched would be caught.
    EXPECT_EQ(LevelManager::CurrentLevelData(), LevelManager::LevelAt(1));
    ASSERT_NE(game::Player::Instance(), nullptr);
    EXPECT_EQ(Exec("level.previous").failures, 0);
    EXPECT_EQ(LevelManager::CurrentLevelData(), first);
    EXPECT_EQ(LevelManager::LevelIndex(), 0);
    EXPECT_EQ(Exec("level.index").text, "LevelIndex = 0\n");
    EXPECT_EQ(Exec("level.index 2").failures, 0);
    EXPECT_EQ(LevelManager::LevelIndex(), 2);
    EXPECT_EQ(engine::Preferences::Store().GetInt(LevelManager::LevelIndexKey, -1), 2);
    EXPECT_EQ(LevelManager::CurrentLevelData(), first);  // the level on screen stays
    // The restart picks up the saved index, so level 2 is played only from here on.
    EXPECT_EQ(Exec("level.restart").failures, 0);
    EXPECT_EQ(LevelManager::CurrentLevelData(), LevelManager::LevelAt(2));
    // Lets the restarted level run for a few frames before looking at the player, so that a death
    // right after the start would show.
    Frames(5);
    EXPECT_TRUE(PlayerDamageable()->IsAlive());
}

TEST_F(ConsoleCommandsTest, BadInputIsRefusedWithTheReasonAndChangesNothing) {
    StartGame();
    // Puts everything the commands could change into one string: coins, saved and current level
    // index, two configurations as JSON, then hit points with "i" for immortal or "m" for mortal
    // per living damageable. It begins "40|0|0|" here. A kill shortens the last part, so it shows
    // up too.
    auto state = [] {
        std::string s = std::to_string(Coins()->Count()) + "|" + std::to_string(LevelManager::LevelIndex()) +
                        "|" + std::to_string(LevelManager::CurrentLevelIndex()) + "|";
        engine::SaveContext sc;
        engine::OrderedJson w, c;
        engine::WriteFields(*game::WeaponConfig::Instance(), w, sc);
        engine::WriteFields(*game::CurrencyConfig::Instance(), c, sc);
        s += w.dump() + c.dump() + "|";
        for (game::Damageable* d : game::DamageableConsoleCommands::All())
            s += std::to_string(d->HP()) + (d->IsImmortal() ? "i" : "m") + ",";
        return s;
    };
    // Starts from a count other than 0, so that a refused command which cleared the coins would be
    // noticed.
    Exec("currency.set Coins 40");
    const std::string before = state();
    struct Case {
        const char* line;
        const char* says;  // a piece of the error
    };
    // Input is refused at several stages: argument count, name or index lookup, number parsing,
    // field bounds, then the check of the whole configuration. A cooldown of 0 lies within 0 to 60
    // and fails only at the last stage, and so does infiniteammo 1, a valid bool, because no
    // projectile is set. 1e39 is too large for a float, which ends near 3.4e38. The rows don't
    // depend on each other, as each must leave the state as it was.
    const Case cases[] = {
        {"player.kill now", "usage: player.kill"},
        {"player.immortal 2", "usage: player.immortal [0|1]"},
        {"player.immortal 1 0", "usage: player.immortal"},
        {"damageable.kill", "usage: damageable.kill NAME|INDEX"},
        {"damageable.kill 999", "past the living damageables (0 to "},
        {"damageable.kill -1", "past the living damageables"},
        {"damageable.kill Nobody", "no living damageable is named 'Nobody'"},
        {"currency.add", "usage: currency.add [CURRENCY] COUNT"},
        {"currency.add Coins", "COUNT must be a whole number"},
        {"currency.add Coins five", "not 'five'"},
        {"currency.add Coins 1 2", "usage: currency.add"},
        {"currency.add Gold 5", "no currency 'Gold' (index 0 to 0 or one of: Coins)"},
        {"currency.add 7 5", "no currency '7'"},
        {"currency.add 99999999999", "from -2147483648 to 2147483647"},
        {"currency.set coins 5", "no currency 'coins'"},  // names match exactly
        {"currency.set Coins 1.5", "VALUE must be a whole number"},
        {"currency.list x", "usage: currency.list"},
        {"config.list x", "usage: config.list"},
        {"config.fields", "usage: config.fields CONFIG"},
        {"config.fields nothing", "no configuration 'nothing'"},
        {"config.fields 999", "no configuration '999'"},
        {"config.get weaponconfig", "usage: config.get CONFIG MEMBER"},
        {"config.get weaponconfig nofield", "weaponconfig has no field 'nofield'"},
        {"config.get weaponconfig 99", "field index 99 is past the fields of weaponconfig (0 to "},
        {"config.set weaponconfig maxitemscount", "usage: config.set CONFIG MEMBER VALUE"},
        {"config.set weaponconfig maxitemscount 0",
         "must be between 1 and 1000, got 0"},  // the field's bounds
        {"config.set weaponconfig shotcooldowntime -1", "must be between 0 and 60"},
        {"config.set weaponconfig shotcooldowntime 0",
         "the cooldown must be above 0 seconds"},  // the load's check
        {"config.set weaponconfig infiniteammo 1", "no Projectile is set"},
        {"config.set weaponconfig maxitemscount ten", "'ten' is not a whole number"},
        {"config.set weaponconfig maxitemscount 99999999999", "refused weaponconfig MaxItemsCount"},
        {"config.set weaponconfig suctionspeed nan", "'nan' is not a finite number"},
        {"config.set weaponconfig suctionspeed 1e39", "not a finite number"},
        {"config.set weaponconfig infiniteammo 2", "give 0, 1, true or false"},
        {"config.set weaponconfig projectile null", "is a Ref<SuctionEntityBase> (a reference"},
        {"config.set saveconfig savingbackend x", "is a Poly<ISavingType>"},
        {"config.set currencyconfig usedingame []", "is a List<Ref<Currency>>"},
        {"config.set weaponconfig nosuch 1", "no field 'nosuch'"},
        {"config.set weaponconfig 99 1", "past the fields"},
        {"level.index -1", "level index -1 is past the levels (0 to "},
        {"level.index 99999", "level index 99999 is past the levels"},
        {"level.index x", "usage: level.index [N]"},
        {"level.index 1 2", "usage: level.index"},
        {"level.previous", "no level before the first one"},
        {"level.next now", "usage: level.next"},
        {"level.restart now", "usage: level.restart"},
        {"help nosuch", "unknown command 'nosuch'"},
        {"nosuch.command", "unknown command 'nosuch.command'"},
        {"currency.set \"Coins 5", "a quote is not closed"},
    };
    // The state is compared after each row, so a failure names the line that caused it. No frame
    // runs inside the loop, so a difference can't come from the game moving on.
    for (const Case& c : cases) {
        Run r = Exec(c.line);
        EXPECT_EQ(r.failures, 1) << c.line << "\n" << r.text;
        EXPECT_NE(r.text.find(c.says), std::string::npos) << c.line << "\n" << r.text;
        EXPECT_EQ(state(), before) << c.line;
    }
}

TEST_F(ConsoleCommandsTest, NamesComplete) {
    StartGame();
    struct Case {
        const char* line;
        const char* completed;
    };
    // A single match is completed in full and followed by a space, ready for the next argument.
    // Several matches are completed only as far as they agree: "curr" stops at "currency." because
    // list, add and set all follow. Field names complete in the form their command accepts, with
    // the underscore for config.set.
    const Case cases[] = {
        {"curr", "currency."},
        {"currency.l", "currency.list "},
        {"currency.add Co", "currency.add Coins "},
        {"config.get weap", "config.get weaponconfig "},
        {"config.get weaponconfig maxi", "config.get weaponconfig maxitemscount "},
        {"config.set consoleconfig _ena", "config.set consoleconfig _enabledebugconsole "},
        {"help level.r", "help level.restart "},
    };
    for (const Case& c : cases) EXPECT_EQ(Console::Complete(c.line).line, c.completed) << c.line;
}

}  // namespace
