// Arbitrary stored texts fed to the load of every saved record type, through the saving backend
// over an in-memory preference store. A text a record loads from must save and load again, and
// one save-load cycle must be stable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "game/meta/QuestData.h"
#include "game/meta/RealTimeTimerSaveData.h"
#include "game/meta/SkinsManagerSaveData.h"
#include "game/meta/UnlockableItemSaveData.h"
#include "game/persistence/PrefsSavingType.h"
#include "game/persistence/RecordJson.h"
#include "game/persistence/VariableData.h"

namespace {

template <class T>
void Check(game::PrefsSavingType& backend, const std::string& text) {
    engine::Preferences::SetString("record", text);
    T loaded = backend.Load("record", T{});
    std::string error;
    T first;
    if (!game::ReadRecord(text, first, error)) return;
    const std::string once = game::WriteRecord(first);
    T second;
    if (!game::ReadRecord(once, second, error)) std::abort();  // a record we wrote must read back
    const std::string twice = game::WriteRecord(second);
    T third;
    if (!game::ReadRecord(twice, third, error) || game::WriteRecord(third) != twice) std::abort();
    (void)loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static game::PrefsSavingType backend;
    static bool init = [] {
        engine::Log::SetLevel("off");
        engine::Preferences::UseStore(engine::PreferenceStore::OpenInMemory());
        return true;
    }();
    (void)init;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check<game::VariableData>(backend, text);
    Check<game::RealTimeTimerSaveData>(backend, text);
    Check<game::UnlockableItemSaveData>(backend, text);
    Check<game::SkinsManagerSaveData>(backend, text);
    Check<game::QuestData>(backend, text);
    return 0;
}
