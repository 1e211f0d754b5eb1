// SaveSystem: the one door of game code to saved data. Every call fetches the backend from the
// SaveConfig asset and hands the call to it; every Save writes through at once.
//
// Index
//   Save<T>, Load<T>, HasKey          what game code uses (types: see ISavingType)
//   DeleteKey, DeleteAll, LoadRaw, SaveRaw, GetAllKeys   for tools (console, --list-saves)
//   SaveConfig()                      the configuration asset, looked up on every call
//   Backend()                         the backend in use
#pragma once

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

}  // namespace game
