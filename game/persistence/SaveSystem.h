// SaveSystem: the one door of game code to saved data. Every call fetches the backend from the
// SaveConfig asset and hands the call to it; every Save writes through at once.
//
// Index
//   Save<T>, Load<T>, HasKey          what game code uses (types: see ISavingType)
//   DeleteKey, DeleteAll, LoadRaw, SaveRaw, GetAllKeys   for tools (console, --list-saves)
//   SaveConfig()                      the configuration asset, looked up on every call
//   Backend()                         the backend in use
//   SaveScope                         saves made while it lives land together, or none of them
//                                     does (a purchase: the coins and the thing bought)
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/persistence/ISavingType.h"
#include "game/persistence/SaveConfig.h"

namespace game {

class SaveSystem {
  public:
    static class SaveConfig* SaveConfig();
    static ISavingType& Backend();

    template <class T>
    static void Save(std::string_view key, const T& value) {
        Backend().Save(key, value);
    }
    template <class T>
    static T Load(std::string_view key, T defaultValue) {
        return Backend().Load<T>(key, std::move(defaultValue));
    }
    static std::string Load(std::string_view key, const char* defaultValue) {
        return Backend().Load(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Backend().HasKey(key); }
    static void DeleteKey(std::string_view key) { Backend().DeleteKey(key); }
    static void DeleteAll() { Backend().DeleteAll(); }
    static std::string LoadRaw(std::string_view key) { return Backend().LoadRaw(key); }
    static void SaveRaw(std::string_view key, std::string_view value) { Backend().SaveRaw(key, value); }
    static KeySequence GetAllKeys() { return Backend().GetAllKeys(); }
};

// Every operation that writes more than one key holds one of these around its writes: a process
// killed in the middle then keeps none of them, so nothing is paid twice and no coins are taken
// without the thing bought. It commits when it ends normally and rolls back when an exception
// leaves it. Scopes nest; the outermost commits.
class SaveScope {
  public:
    SaveScope() : _transaction(SaveSystem::Backend().BeginTransaction()) {}
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;

  private:
    std::unique_ptr<SaveTransaction> _transaction;
};

}  // namespace game
