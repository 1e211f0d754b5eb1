/*
 * Holds the process's one current store and a counter that moves when that store is replaced,
 * dropped, emptied or rolled back. Reads and writes reach it through an accessor that makes an
 * in-memory store when none is set. A transaction scope notes the store's serial at its start and
 * ends the transaction only if that same store is still current.
 */
#include "engine/prefs/Preferences.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::unique_ptr<PreferenceStore>& Current() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
uint64_t& GenerationCounter() {
    static uint64_t g = 1;
    return g;
}
}  // namespace

bool Preferences::Open(const std::string& dir) {
    try {
        UseStore(PreferenceStore::Open(dir));
        SS_LOG_DEBUG("preferences in '{}'", Current()->Path());
        return true;
    } catch (const PreferenceStoreError& e) {
        SS_LOG_ERROR("{}; this run keeps its preferences in memory only", e.what());
        UseStore(PreferenceStore::OpenInMemory());
        return false;
    }
}

void Preferences::UseStore(std::unique_ptr<PreferenceStore> store) {
    Current() = std::move(store);
    ++GenerationCounter();
}

void Preferences::Close() {
    Current().reset();
    ++GenerationCounter();
}

PreferenceStore& Preferences::Store() {
    auto& s = Current();
    if (!s) {
        SS_LOG_DEBUG("no preference store was opened: keeping preferences in memory");
        s = PreferenceStore::OpenInMemory();
        ++GenerationCounter();
    }
    return *s;
}

uint64_t Preferences::Generation() {
    return GenerationCounter();
}

bool Preferences::DeleteAll() {
    bool ok = Store().DeleteAll();
    ++GenerationCounter();
    return ok;
}

void Preferences::NoteRollback() {
    ++GenerationCounter();
}

// The count at entry lets a scope opened during unwinding still commit: entered with 1 exception
// in flight, it commits at 1 and rolls back at 2.
PreferenceTransaction::PreferenceTransaction() : _exceptions(std::uncaught_exceptions()) {
    PreferenceStore& store = Preferences::Store();
    _serial = store.Serial();
    store.BeginTransaction();
}

PreferenceTransaction::~PreferenceTransaction() {
    auto& current = Current();
    if (!current || current->Serial() != _serial) return;
    const bool commit = std::uncaught_exceptions() <= _exceptions;
    // Read before the End, which closes this level. An inner scope must not report the rollback;
    // the outermost one does.
    const bool outermost = current->TransactionDepth() == 1;
    if (!current->EndTransaction(commit) && outermost) Preferences::NoteRollback();
}

}  // namespace engine
