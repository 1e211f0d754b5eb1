// PreferenceStore: the persistent key-value store of the player's saved data. Each key holds one
// value of one of three kinds (32-bit integer, 32-bit float, text) and the kind is remembered.
// Backed by one SQLite file in WAL mode; every set is its own committed write, so a value whose
// set has returned survives the process being killed.
//
// Index
//   ValueKind              None / Int / Float / String
//   PreferenceStore::Open  the store file "prefs.sqlite" in a folder (a broken file is moved aside)
//   OpenInMemory           a store that lives only as long as the object (tests, fallbacks)
//   Get*/Set*              typed reads with a default; typed writes (false if the write failed)
//   HasKey, KindOf         presence and kind of a key
//   DeleteKey, DeleteAll   removal
//   Keys                   every key, sorted (tools)
//   KeysWithPrefix         the keys starting with a prefix, sorted (one query, however many)
//   Begin/EndTransaction   writes that land together: one SQLite transaction, scopes nest
//   Serial                 tells this store from one opened later at the same address
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class ValueKind { None = -1, Int = 0, Float = 1, String = 2 };

// Name of a kind as --list-saves prints it ("int", "float", "text", "missing").
const char* ValueKindName(ValueKind kind);

class PreferenceStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PreferenceStore {
  public:
    static constexpr const char* FileName = "prefs.sqlite";

    // Opens (or creates, mode 0600) `dir`/prefs.sqlite. A file that is not a database, fails the
    // integrity check or holds a table of another shape is renamed to
    // "prefs.sqlite.corrupt-<UTC time>" (with its journal files), a warning is logged and a fresh
    // store is started. Throws PreferenceStoreError if no store can be created in `dir`.
    static std::unique_ptr<PreferenceStore> Open(const std::string& dir);
    static std::unique_ptr<PreferenceStore> OpenInMemory();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A missing key, or a key holding another kind of value, gives `defaultValue`.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});

    // Each is one committed write. On failure (disk full, file gone read-only) an error naming
    // the key is logged and false is returned; the value previously stored is kept.
    bool SetInt(std::string_view key, int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key);
    ValueKind KindOf(std::string_view key);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    std::vector<std::string> Keys();
    std::vector<std::string> KeysWithPrefix(std::string_view prefix);

    // Every write between the outermost Begin and its End is one SQLite transaction: a process
    // killed before the End leaves none of them in the file. Inner scopes join the outer one;
    // an End with commit false makes the whole transaction roll back at the outermost End.
    // Returns false when the outermost End did not commit (rolled back, or the commit failed).
    void BeginTransaction();
    bool EndTransaction(bool commit);
    int TransactionDepth() const { return _transactionDepth; }
    uint64_t Serial() const { return _serial; }

    // The file behind the store (empty for an in-memory store).
    const std::string& Path() const { return _path; }

  private:
    PreferenceStore();
    struct Row;
    void Prepare();
    bool Fetch(std::string_view key, Row& row);
    bool Write(std::string_view key, ValueKind kind, int64_t i, double f, std::string_view s);
    bool Step(sqlite3_stmt* st, std::string_view what, std::string_view key);
    void LogFailure(std::string_view what, std::string_view key, int rc);

    sqlite3* _db = nullptr;
    std::string _path;
    uint64_t _serial = 0;
    int _transactionDepth = 0;
    bool _transactionFailed = false;
    bool _transactionOpen = false;  // BEGIN succeeded
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _has = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    sqlite3_stmt* _keys = nullptr;
};

}  // namespace engine
