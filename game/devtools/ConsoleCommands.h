// The game's developer console commands: static operations of a few command classes, the two
// argument parsers, and RegisterConsoleCommands, which enters them into the engine's console
// under lower-case dotted names (player.kill, currency.add, config.set, level.next, help ...).
// Every operation reports through a ConsoleOutput; a refused one changes nothing.
//
// Index
//   GlobalConsoleCommands        KillPlayer, IsPlayerImmortal / SetIsPlayerImmortal
//   PlayerConsoleCommands        GetPlayerDamageable
//   DamageableConsoleCommands    Kill, All, Parse (NAME or INDEX)
//   CurrencyParser               index or exact asset name -> currency of UsedInGame
//   CurrencyConsoleCommands      AddCoins / SetCoins (one currency or all), PrintCurrencies
//   ObjectConfigConsoleCommands  ConfigParser, RegexField, GetSerializableFields, PrintAllConfigs,
//                                PrintConfigMembers, PrintMemberValue, SetMemberValue
//   LevelManagerConsoleCommands  Next, Previous, Restart, PrintLevelIndex / SetLevelIndex
//   RegisterConsoleCommands      the console's command table
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/console/Console.h"
#include "engine/core/Reflection.h"

namespace game {

class Currency;
class Damageable;
class ObjectConfigBase;

class GlobalConsoleCommands {
  public:
    // ForceKill of the player's damageable; "Player not found" without a player.
    static bool KillPlayer(engine::ConsoleOutput& out);
    static std::optional<bool> IsPlayerImmortal(engine::ConsoleOutput& out);
    static bool SetIsPlayerImmortal(bool value, engine::ConsoleOutput& out);
};

class PlayerConsoleCommands {
  public:
    // The player's damageable; null (with "player not found") without a player.
    static Damageable* GetPlayerDamageable(engine::ConsoleOutput& out);
};

class DamageableConsoleCommands {
  public:
    static void Kill(Damageable& damageable);
    // The live damageables: the player team's, then the enemies', then the neutral ones.
    static std::vector<Damageable*> All();
    // An index into All(), or the first whose scene object has that name; null with the reason.
    static Damageable* Parse(std::string_view arg, engine::ConsoleOutput& out);
};

class CurrencyParser {
  public:
    // An integer picks that entry of CurrencyConfig.UsedInGame; other text the first currency
    // whose asset name equals it exactly. Null when nothing matches.
    static Currency* Parse(std::string_view arg);
    static std::vector<std::string> Names();
};

class CurrencyConsoleCommands {
  public:
    // Count + count, held within the 32-bit range (a count below 0 is stored as 0).
    static void AddCoins(Currency& currency, int64_t count);
    static void SetCoins(Currency& currency, int64_t value);
    // The same for every currency of UsedInGame, in list order.
    static void AddCoins(int64_t count);
    static void SetCoins(int64_t value);
    // "{0} : {1}" with the index and asset name of every currency of UsedInGame.
    static void PrintCurrencies(engine::ConsoleOutput& out);
};

class ObjectConfigConsoleCommands {
  public:
    // Instance members, public and non-public: every reflected field.
    static constexpr int FieldsFlags = 52;

    class ConfigParser {
      public:
        // An integer picks that entry of the configurations listed; other text the first whose
        // lower-case asset name equals the lower-case text. Null when nothing matches.
        static ObjectConfigBase* Parse(std::string_view arg);
        static std::vector<std::string> Names();
    };

    // Lower-case; the piece between "<" and ">" when the text has them, else without "_".
    static std::string RegexField(std::string_view text);
    static std::vector<const engine::FieldInfo*> GetSerializableFields(const ObjectConfigBase& config);
    // The configurations of every registered configuration type, and the missing ones named.
    static std::vector<ObjectConfigBase*> AllConfigs(std::vector<std::string>* missing = nullptr);

    static void PrintAllConfigs(engine::ConsoleOutput& out);
    static void PrintConfigMembers(const ObjectConfigBase& config, engine::ConsoleOutput& out);
    // Found by index or by RegexField name; prints and returns the value as JSON text.
    static std::optional<std::string> PrintMemberValue(const ObjectConfigBase& config,
                                                       std::string_view member, engine::ConsoleOutput& out);
    // Found by index or by the raw lower-case field name. Writes int, float, bool, text,
    // enumeration, vector and colour fields (in memory only), after the checks the asset's load
    // makes: a value the load would refuse or replace is refused with the reason. References and
    // polymorphic values are refused with the field's type.
    static bool SetMemberValue(ObjectConfigBase& config, std::string_view member, std::string_view value,
                               engine::ConsoleOutput& out);
    static bool SetBoolMemberValue(ObjectConfigBase& config, std::string_view member, int value,
                                   engine::ConsoleOutput& out);
    static bool SetBoolMemberValue(ObjectConfigBase& config, std::string_view member, bool value,
                                   engine::ConsoleOutput& out);
};

class LevelManagerConsoleCommands {
  public:
    // The level after / before the one on screen, or the saved one again, through the game
    // loop's restart (so the player, the run and the start popup are prepared as for any level).
    static bool Next(engine::ConsoleOutput& out);
    static bool Previous(engine::ConsoleOutput& out);
    static bool Restart(engine::ConsoleOutput& out);
    static void PrintLevelIndex(engine::ConsoleOutput& out);
    // Sets the saved progress index (0 .. tutorials + mains - 1); the level on screen stays.
    static bool SetLevelIndex(int64_t index, engine::ConsoleOutput& out);
};

// Enters every command into engine::Console (which must be enabled to run them).
void RegisterConsoleCommands();

}  // namespace game
