/*
 * Keeps typed key-value pairs in one SQLite table, either in a file or in memory. Opening checks
 * an existing file before changing it, moves a broken or foreign one aside and tries once more
 * with a new file. After that, reads go through Fetch, which copies a row out for the typed
 * getters to judge, and writes and deletes go through Step. Apart from the prefix listing, the
 * operations on keys share statements prepared once per store, so each use must reset its
 * statement for the next. Nested transactions share one SQLite transaction, which commits only if
 * every level asked for it.
 */
#include "engine/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {
// In a browser the file lives in memory, mirrored to the browser's persistent storage by the page
// (persistSavedData in app/web/pre.js): each committed write, and the close, is handed on there.
void PersistCommitted(sqlite3* db) {
#ifdef __EMSCRIPTEN__
    // Autocommit is off between BEGIN and COMMIT, so writes inside a group are not handed on one
    // by one. A null db stands for a store that has just been closed and is handed on
    // unconditionally.
    if (!db || sqlite3_get_autocommit(db))
        EM_ASM({
            if (Module['persistSavedData']) Module['persistSavedData']();
        });
#else
    (void)db;
#endif
}
}  // namespace

// None and numbers outside the enum both come out as "missing".
const char* ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int:
            return "int";
        case ValueKind::Float:
            return "float";
        case ValueKind::String:
            return "text";
        case ValueKind::None:
            break;
    }
    return "missing";
}

namespace {

// The value column has no declared type, so SQLite keeps each value in its own storage class;
// the kind column is what the store answers with.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL CHECK(kind IN (0, 1, 2)), "
    "value) WITHOUT ROWID";

// Broken blames the file's content, so Open moves it aside and tries again. Failed covers the
// rest, such as a denied open or a lock held too long, where the file must stay in place.
enum class OpenResult { Ok, Broken, Failed };

// A default string_view has a null pointer, which SQLite would bind as NULL. As a key, NULL equals
// nothing in a lookup and breaks NOT NULL in a write, so a real pointer with length 0 is bound
// instead.
const char* NonNull(std::string_view s) {
    return s.data() ? s.data() : "";
}

bool IsBrokenFileCode(int rc) {
    // Extended result codes keep the primary code in their low byte. SQLITE_CORRUPT_VTAB, for
    // example, is 267, and 267 & 0xff is 11, which is SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string UtcStamp() {
    // The real moment, even when the game's clock is fixed or moved: the name must not repeat.
    const std::time_t now = static_cast<std::time_t>(WallClock::RealUtcSeconds());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    // The stamp is only exact to the second, so MoveAside still has to deal with a name that is
    // already taken.
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the broken file and its journals aside (never deleting anything: the player's data might
// still be recoverable by hand). The journals go first, since one left next to a new, empty file
// would be replayed into it; if any cannot be moved, what was moved comes back and nothing else
// happens. Returns the new name of the main file.
std::string MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string base = path + ".corrupt-" + UtcStamp();
    std::string aside = base;
    // A name is free only if none of its four files exist, because rename would replace an
    // existing target and lose an earlier rescued store. symlink_status does not follow links, so
    // a dangling link also counts as taken.
    auto taken = [&](const std::string& a) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (fs::exists(fs::symlink_status(a + suffix, ec))) return true;
        return false;
    };
    // The first choice has no number, and the next ones end in -2, -3 and so on.
    for (int n = 2; taken(aside); ++n) aside = fmt::format("{}-{}", base, n);
    std::vector<std::string> moved;
    // Errors while moving back are dropped so that the caller hears about the failure that started
    // it.
    auto undo = [&] {
        std::error_code ignored;
        for (const std::string& suffix : moved) fs::rename(aside + suffix, path + suffix, ignored);
    };
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (!fs::exists(fs::symlink_status(path + suffix, ec))) continue;
        fs::rename(path + suffix, aside + suffix, ec);
        if (ec) {
            undo();
            throw PreferenceStoreError(fmt::format(
                "cannot move '{}{}' of the broken preference store aside: {}", path, suffix, ec.message()));
        }
        // Noted only after the rename has worked, so undo touches just the files that really
        // moved.
        moved.emplace_back(suffix);
    }
    // The main file goes last. Until this succeeds, undo can still restore the whole set under the
    // old name.
    fs::rename(path, aside, ec);
    if (ec) {
        undo();
        throw PreferenceStoreError(
            fmt::format("cannot move the broken preference store '{}' aside: {}", path, ec.message()));
    }
    return aside;
}

struct Db {
    sqlite3* db = nullptr;
    ~Db() {
        if (db) sqlite3_close_v2(db);
    }
};

// Runs one statement and returns its first text column of the first row (for pragmas).
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    // When preparing fails, out keeps its old content; after a step it is replaced or left empty.
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    out.clear();
    if (rc == SQLITE_ROW) {
        // The text belongs to the statement and dies with it, so it is copied before the finalize.
        if (const unsigned char* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
        // A row and a plain end both become SQLITE_OK, so callers have one value to compare with.
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

// Whether the schema is ours (or empty): only the prefs table, of our shape, and indexes on it.
// Anything else is another program's database and must not be written to.
bool IsOurSchema(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_schema", -1, &st, nullptr) !=
        SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return false;
    }
    bool ok = true, hasPrefs = false;
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
        auto text = [&](int c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        std::string type = text(0), name = text(1), table = text(2);
        // Each schema entry must be the prefs table itself or an index on it. The first other
        // entry, such as a second table, a view or a trigger, ends the loop and is named in why.
        if (type == "table" && name == "prefs") {
            hasPrefs = true;
        } else if (type != "index" || table != "prefs") {
            why = fmt::format("not a preference store: it holds the {} '{}'", type, name);
            ok = false;
        }
    }
    sqlite3_finalize(st);
    // A database without any entries passes here with ok still true, which is how a newly created
    // file gets through before its table exists.
    if (!ok || !hasPrefs) return ok;
    // Columns: key (text primary key), kind, value; no rowid.
    struct Column {
        std::string name, type;
        int pk;
    };
    std::vector<Column> cols;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return false;
    }
    // In a table_info row, column 1 is the name, 2 the declared type and 5 the place in the
    // primary key, counted from 1, with 0 for columns outside it.
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* n = sqlite3_column_text(st, 1);
        const unsigned char* t = sqlite3_column_text(st, 2);
        cols.push_back({n ? reinterpret_cast<const char*>(n) : "", t ? reinterpret_cast<const char*>(t) : "",
                        sqlite3_column_int(st, 5)});
    }
    sqlite3_finalize(st);
    // The order of the columns matters too. The value column must have no type, since a declared
    // one could make SQLite convert what is stored.
    const bool shape = cols.size() == 3 && cols[0].name == "key" && cols[0].type == "TEXT" &&
                       cols[0].pk == 1 && cols[1].name == "kind" && cols[1].type == "INTEGER" &&
                       cols[1].pk == 0 && cols[2].name == "value" && cols[2].type.empty() && cols[2].pk == 0;
    if (!shape) {
        why = "not a preference store: its prefs table has another shape";
        return false;
    }
    return true;
}

}  // namespace

// One fetched row before it is judged. kind is the store's own tag and type is SQLite's storage
// class for the value; the getters check both, as a damaged file can make them disagree. Only the
// members that fit type are filled in.
struct PreferenceStore::Row {
    int kind = -1;
    int type = SQLITE_NULL;
    int64_t i = 0;
    double f = 0;
    std::string s;
};

PreferenceStore::PreferenceStore() {
    static uint64_t next = 0;
    // Counting starts at 1, so no store gets serial 0.
    _serial = ++next;
}

PreferenceStore::~PreferenceStore() {
    // Statements are finalized before their connection closes. A store given up halfway through
    // opening still has null entries here, which sqlite3_finalize accepts.
    for (sqlite3_stmt* st : {_get, _set, _has, _delete, _deleteAll, _keys}) sqlite3_finalize(st);
    if (_db) sqlite3_close_v2(_db);
    PersistCommitted(nullptr);
}

// Needs the prefs table to exist, since SQLite resolves names while preparing. A failure is thrown
// as the plain int result code, which both callers catch and turn into a message from the
// connection. Statements prepared before the failure stay in their members for the destructor to
// release.
void PreferenceStore::Prepare() {
    auto prep = [this](const char* sql, sqlite3_stmt*& st) {
        int rc = sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) throw rc;
    };
    prep("SELECT kind, value FROM prefs WHERE key = ?1", _get);
    // Writing an existing key replaces kind and value together, so a key may change its kind
    // without being deleted first.
    prep(
        "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
        _set);
    prep("SELECT 1 FROM prefs WHERE key = ?1", _has);
    prep("DELETE FROM prefs WHERE key = ?1", _delete);
    prep("DELETE FROM prefs", _deleteAll);
    prep("SELECT key FROM prefs ORDER BY key", _keys);
}

// _path stays empty for such a store, and the log messages show ":memory:" in its place.
std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    std::unique_ptr<PreferenceStore> s(new PreferenceStore());
    if (sqlite3_open_v2(":memory:", &s->_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        throw PreferenceStoreError("cannot create an in-memory preference store");
    try {
        // Thrown as an int so that it ends in the same handler as a failure in Prepare.
        if (sqlite3_exec(s->_db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) throw SQLITE_ERROR;
        s->Prepare();
    } catch (int) {
        throw PreferenceStoreError(std::string("cannot create an in-memory preference store: ") +
                                   sqlite3_errmsg(s->_db));
    }
    return s;
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& dir) {
    const std::string path = (std::filesystem::path(dir) / FileName).string();

    // Makes one try at opening. out is set only on Ok; otherwise why holds the reason. On an early
    // return the half-open store is destroyed, which closes its connection before MoveAside
    // renames the file.
    auto attempt = [&path](std::string& why, std::unique_ptr<PreferenceStore>& out) -> OpenResult {
        // Create the file ourselves so it is private to the player from the first byte; SQLite
        // gives its journal files the same mode.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = std::strerror(errno);
            return OpenResult::Failed;
        }
        ::close(fd);

        std::unique_ptr<PreferenceStore> s(new PreferenceStore());
        s->_path = path;
        // There is no create flag, because the file was made above with its private mode.
        int rc = sqlite3_open_v2(path.c_str(), &s->_db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually leaves a handle even after a failed open, and that handle has the
            // more exact message. Without one, only the code can be put into words.
            why = s->_db ? sqlite3_errmsg(s->_db) : sqlite3_errstr(rc);
            return IsBrokenFileCode(rc) ? OpenResult::Broken : OpenResult::Failed;
        }
        // From here on rc can carry extended codes, so comparisons with a primary code need the
        // low byte.
        sqlite3_extended_result_codes(s->_db, 1);
        // Waits up to two seconds for another connection's lock before a call gives up as busy.
        // Being busy counts as Failed, so a store in use elsewhere is not moved aside.
        sqlite3_busy_timeout(s->_db, 2000);

        // Look before writing anything: a file that is not ours must be moved aside unchanged.
        std::string check;
        // The argument 1 stops the check at the first problem, which is enough to condemn the
        // file. A new, empty file answers "ok".
        rc = QueryText(s->_db, "PRAGMA integrity_check(1)", check);
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(s->_db);
            return IsBrokenFileCode(rc) ? OpenResult::Broken : OpenResult::Failed;
        }
        if (check != "ok") {
            why = "integrity check failed: " + check;
            return OpenResult::Broken;
        }
        if (!IsOurSchema(s->_db, why)) return OpenResult::Broken;

        std::string mode;
        rc = QueryText(s->_db, "PRAGMA journal_mode=WAL", mode);
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(s->_db);
            return IsBrokenFileCode(rc) ? OpenResult::Broken : OpenResult::Failed;
        }
        if (mode != "wal") SS_LOG_WARN("preference store '{}': journal mode is '{}', not WAL", path, mode);
        // WAL + NORMAL: a commit reaches the operating system before the call returns, so it
        // survives the process being killed; only a power cut can lose the last commits.
        std::string ignored;
        QueryText(s->_db, "PRAGMA synchronous=NORMAL", ignored);

        // Creates the table in a new file and does nothing where IsOurSchema has already found it.
        rc = sqlite3_exec(s->_db, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(s->_db);
            // A plain SQLITE_ERROR here points at the file's schema rather than at access to it,
            // so it also leads to a fresh store.
            return IsBrokenFileCode(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::Broken
                                                                       : OpenResult::Failed;
        }
        try {
            s->Prepare();
        } catch (int) {
            why = std::string("not a preference store: ") + sqlite3_errmsg(s->_db);
            return OpenResult::Broken;
        }
        // A store copied in or made by an older build may be readable by others: the player's
        // data is private, and so are the journal files next to it.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const std::string f = path + suffix;
            struct stat st {};
            // Any permission bit for group or others triggers the change: 0644 & 0077 is 0044, so
            // the file becomes 0600. lstat with S_ISREG skips symbolic links and files that do not
            // exist.
            if (::lstat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077) != 0)
                ::chmod(f.c_str(), 0600);
        }
        out = std::move(s);
        return OpenResult::Ok;
    };

    std::string why;
    std::unique_ptr<PreferenceStore> store;
    OpenResult r = attempt(why, store);
    if (r == OpenResult::Ok) return store;
    if (r == OpenResult::Broken) {
        store.reset();
        std::string aside = MoveAside(path);
        SS_LOG_WARN(
            "saved data '{}' could not be read ({}); it was moved to '{}' and a fresh store was started",
            path, why, aside);
        // The old name is free now, so this attempt creates a new file. There is no third attempt.
        r = attempt(why, store);
        if (r == OpenResult::Ok) return store;
    }
    // Reached when either attempt ended in Failed, or when even the fresh file came out as Broken.
    throw PreferenceStoreError(fmt::format("cannot open the preference store '{}': {}", path, why));
}

// ---------------------------------------------------------------------------------------------
void PreferenceStore::LogFailure(std::string_view what, std::string_view key, int rc) {
    // sqlite3_errmsg describes the latest call on the connection, so callers log before they reset
    // or finalize the statement.
    SS_LOG_ERROR("preference store '{}': {} of key '{}' failed: {} ({})", _path.empty() ? ":memory:" : _path,
                 what, key, sqlite3_errmsg(_db), sqlite3_errstr(rc));
}

// Copies the key's row into row and returns whether there was one. A read error is logged and also
// returns false, so the getters fall back to their default in both cases. The key is bound without
// a copy and must stay valid until the bindings are cleared at the end.
bool PreferenceStore::Fetch(std::string_view key, Row& row) {
    sqlite3_bind_text64(_get, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    int rc = sqlite3_step(_get);
    bool found = false;
    if (rc == SQLITE_ROW) {
        found = true;
        row.kind = sqlite3_column_int(_get, 0);
        row.type = sqlite3_column_type(_get, 1);
        switch (row.type) {
            case SQLITE_INTEGER:
                row.i = sqlite3_column_int64(_get, 1);
                // Filled in as well so that GetFloat can accept a number that SQLite holds as an
                // integer.
                row.f = static_cast<double>(row.i);
                break;
            case SQLITE_FLOAT:
                row.f = sqlite3_column_double(_get, 1);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* p = row.type == SQLITE_TEXT
                                    ? static_cast<const void*>(sqlite3_column_text(_get, 1))
                                    : sqlite3_column_blob(_get, 1);
                // Asked for after the text or blob call, because fetching the text may convert the
                // value and change its size. The explicit length also keeps zero bytes inside the
                // value.
                int n = sqlite3_column_bytes(_get, 1);
                row.s.assign(p ? static_cast<const char*>(p) : "", p ? static_cast<size_t>(n) : 0);
                break;
            }
            default:
                break;
        }
    } else if (rc != SQLITE_DONE) {
        LogFailure("read", key, rc);
    }
    // The reset ends the read, which would otherwise stay open and hold on to its snapshot of the
    // database. Clearing the bindings drops the pointer into the caller's key.
    sqlite3_reset(_get);
    sqlite3_clear_bindings(_get);
    return found;
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) {
    Row row;
    // There is no conversion between kinds: a key saved as a float gives the default here, without
    // a warning.
    if (!Fetch(key, row) || row.kind != static_cast<int>(ValueKind::Int)) return defaultValue;
    // The column can hold 64 bits. A stored 3000000000 is above 2147483647, so it counts as
    // damaged instead of being cut down to another number.
    if (row.type != SQLITE_INTEGER || row.i < std::numeric_limits<int32_t>::min() ||
        row.i > std::numeric_limits<int32_t>::max()) {
        SS_LOG_WARN("preference store: key '{}' holds a damaged integer; using {}", key, defaultValue);
        return defaultValue;
    }
    return static_cast<int32_t>(row.i);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    Row row;
    if (!Fetch(key, row) || row.kind != static_cast<int>(ValueKind::Float)) return defaultValue;
    if (row.type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
    // An integer is accepted because Fetch has already put its value into row.f.
    if (row.type != SQLITE_FLOAT && row.type != SQLITE_INTEGER) {
        SS_LOG_WARN("preference store: key '{}' holds a damaged float; using {}", key, defaultValue);
        return defaultValue;
    }
    return static_cast<float>(row.f);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    Row row;
    if (!Fetch(key, row) || row.kind != static_cast<int>(ValueKind::String)) return std::string(defaultValue);
    // A blob is returned byte for byte, and a NULL gives the empty string that row.s starts with.
    if (row.type != SQLITE_TEXT && row.type != SQLITE_BLOB && row.type != SQLITE_NULL) {
        SS_LOG_WARN("preference store: key '{}' holds a damaged text; using the default", key);
        return std::string(defaultValue);
    }
    return row.s;
}

// Runs a bound statement that returns no data and readies it for its next use, whether it worked
// or not. Inside a transaction, success means only that the statement ran; the commit is still to
// come.
bool PreferenceStore::Step(sqlite3_stmt* st, std::string_view what, std::string_view key) {
    int rc = sqlite3_step(st);
    bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) LogFailure(what, key, rc);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (ok) PersistCommitted(_db);
    return ok;
}

// Of i, f and s only the one that matches kind is stored. Callers pass zero or an empty view for
// the others.
bool PreferenceStore::Write(std::string_view key, ValueKind kind, int64_t i, double f, std::string_view s) {
    sqlite3_bind_text64(_set, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(_set, 2, static_cast<int>(kind));
    switch (kind) {
        case ValueKind::Int:
            sqlite3_bind_int64(_set, 3, i);
            break;
        case ValueKind::Float:
            sqlite3_bind_double(_set, 3, f);
            break;
        default:
            // SQLITE_STATIC makes no copy. That is enough because Step runs the statement and
            // clears the bindings before this method returns.
            sqlite3_bind_text64(_set, 3, NonNull(s), s.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
    }
    return Step(_set, "write", key);
}

bool PreferenceStore::SetInt(std::string_view key, int32_t value) {
    return Write(key, ValueKind::Int, value, 0, {});
}
bool PreferenceStore::SetFloat(std::string_view key, float value) {
    // A float widens to a double without loss, so GetFloat narrows it back to the same value.
    return Write(key, ValueKind::Float, 0, value, {});
}
bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, ValueKind::String, 0, 0, value);
}

// Looks only for the row, whatever its kind. A failed lookup is logged and answers false, just
// like a missing key.
bool PreferenceStore::HasKey(std::string_view key) {
    sqlite3_bind_text64(_has, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    int rc = sqlite3_step(_has);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("lookup", key, rc);
    sqlite3_reset(_has);
    sqlite3_clear_bindings(_has);
    return rc == SQLITE_ROW;
}

ValueKind PreferenceStore::KindOf(std::string_view key) {
    Row row;
    if (!Fetch(key, row)) return ValueKind::None;
    switch (row.kind) {
        case 0:
            return ValueKind::Int;
        case 1:
            return ValueKind::Float;
        case 2:
            return ValueKind::String;
        // An unknown kind number reads as None, although HasKey would still find the key.
        default:
            return ValueKind::None;
    }
}

// True means the statement ran, not that the key existed: deleting a missing key also succeeds.
bool PreferenceStore::DeleteKey(std::string_view key) {
    sqlite3_bind_text64(_delete, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    return Step(_delete, "delete", key);
}

bool PreferenceStore::DeleteAll() {
    // The "*" only fills the key's place in a log message.
    return Step(_deleteAll, "delete", "*");
}

std::vector<std::string> PreferenceStore::Keys() {
    std::vector<std::string> out;
    int rc;
    // An error ends the loop like the last row does. It is logged, and the keys read so far are
    // returned.
    while ((rc = sqlite3_step(_keys)) == SQLITE_ROW) {
        const void* p = sqlite3_column_text(_keys, 0);
        out.emplace_back(p ? static_cast<const char*>(p) : "",
                         static_cast<size_t>(sqlite3_column_bytes(_keys, 0)));
    }
    if (rc != SQLITE_DONE) LogFailure("listing", "*", rc);
    sqlite3_reset(_keys);
    return out;
}

void PreferenceStore::BeginTransaction() {
    // Only the outermost call talks to SQLite. Inner ones just raise the depth, and each needs its
    // own EndTransaction.
    if (_transactionDepth++ > 0) return;
    _transactionFailed = false;
    char* error = nullptr;
    // IMMEDIATE takes the write lock now, so a competing writer shows up here and not halfway
    // through the group.
    int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, &error);
    _transactionOpen = rc == SQLITE_OK;
    if (!_transactionOpen) {
        // The writes still happen, each committed on its own: better than losing them.
        SS_LOG_ERROR("preference store '{}': cannot begin a transaction: {}",
                     _path.empty() ? ":memory:" : _path, error ? error : sqlite3_errstr(rc));
    }
    sqlite3_free(error);
}

// Closes one level; the outermost one commits or rolls back. After two begins, an inner end with
// false marks the group as failed and returns false. The outer end with true then finds the mark,
// rolls everything back and returns false as well.
bool PreferenceStore::EndTransaction(bool commit) {
    if (_transactionDepth <= 0) {
        SS_LOG_ERROR("preference store: a transaction was ended that was never begun");
        return false;
    }
    if (!commit) _transactionFailed = true;
    if (--_transactionDepth > 0) return !_transactionFailed;
    // BEGIN had failed, so each write was already committed or refused on its own. False here
    // means the writes were not one group, not that they were undone.
    if (!_transactionOpen) return false;
    _transactionOpen = false;
    const char* where = _path.empty() ? ":memory:" : _path.c_str();
    if (!_transactionFailed) {
        char* error = nullptr;
        int rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, &error);
        if (rc == SQLITE_OK) {
            PersistCommitted(_db);  // the writes held back by the transaction land together
            return true;
        }
        SS_LOG_ERROR(
            "preference store '{}': a group of writes could not be committed ({}); none of them "
            "was kept",
            where, error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
    }
    // After a failed COMMIT SQLite may have rolled back already; then ROLLBACK has nothing to do.
    if (sqlite3_get_autocommit(_db) == 0) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

std::vector<std::string> PreferenceStore::KeysWithPrefix(std::string_view prefix) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    // A range on the key (not LIKE, whose case rules and wildcards would need escaping) uses the key order.
    int rc = sqlite3_prepare_v2(_db,
                                "SELECT key FROM prefs WHERE key >= ?1 AND substr(key, 1, length(?1)) = ?1 "
                                "ORDER BY key",
                                -1, &st, nullptr);
    // Preparing failed, so st is null and there is nothing to finalize.
    if (rc != SQLITE_OK) {
        LogFailure("listing", prefix, rc);
        return out;
    }
    sqlite3_bind_text64(st, 1, NonNull(prefix), prefix.size(), SQLITE_STATIC, SQLITE_UTF8);
    // The lower bound lets SQLite start at the first key not below the prefix, and the substr test
    // drops later keys that do not begin with it. For "vol" among audio, vol, volume and width,
    // the bound skips audio and the test drops width. An empty prefix lists all keys.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const void* p = sqlite3_column_text(st, 0);
        out.emplace_back(p ? static_cast<const char*>(p) : "",
                         static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    }
    if (rc != SQLITE_DONE) LogFailure("listing", prefix, rc);
    // This statement is prepared anew for each call, so it is released here and not merely reset.
    sqlite3_finalize(st);
    return out;
}

}  // namespace engine
