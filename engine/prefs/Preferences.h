// Preferences: the process-wide current preference store, as game code uses it.
//
// Index
//   Open(dir)          opens dir/prefs.sqlite and makes it current (the app does this at start)
//   UseStore / Close   replace or drop the current store (tests, tools)
//   Store              the current store; an in-memory one until Open succeeds
//   Generation         changes whenever the current store is replaced or emptied, so callers
//                      that cache what they read can tell when to read again
//   Get*/Set*/HasKey/KindOf/DeleteKey/DeleteAll   forwarded to the current store
//   PreferenceTransaction   a scope whose writes land together (one transaction of the store)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/PreferenceStore.h"

namespace engine {

class Preferences {
  public:
    // On failure an error naming the file is logged, an in-memory store is used so the game
    // still runs, and false is returned.
    static bool Open(const std::string& dir);
    static void UseStore(std::unique_ptr<PreferenceStore> store);
    static void Close();
    static PreferenceStore& Store();
    static uint64_t Generation();

    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static bool SetInt(std::string_view key, int32_t value) { return Store().SetInt(key, value); }
    static bool SetFloat(std::string_view key, float value) { return Store().SetFloat(key, value); }
    static bool SetString(std::string_view key, std::string_view value) {
        return Store().SetString(key, value);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static ValueKind KindOf(std::string_view key) { return Store().KindOf(key); }
    static bool DeleteKey(std::string_view key) { return Store().DeleteKey(key); }
    static bool DeleteAll();

  private:
    friend class PreferenceTransaction;
    static void NoteRollback();
};

// The writes made on the current store while the scope lives are one transaction. It commits when
// the scope ends normally and rolls back when an exception leaves it; after a rollback the store's
// Generation changes, so cached reads are made again. Scopes nest (the outermost commits). A scope
// whose store was replaced meanwhile does nothing at its end: the store it began on is gone.
class PreferenceTransaction {
  public:
    PreferenceTransaction();
    ~PreferenceTransaction();
    PreferenceTransaction(const PreferenceTransaction&) = delete;
    PreferenceTransaction& operator=(const PreferenceTransaction&) = delete;

  private:
    uint64_t _serial;
    int _exceptions;
};

}  // namespace engine
