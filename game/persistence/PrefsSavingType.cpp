#include "game/persistence/PrefsSavingType.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

namespace game {

using engine::Preferences;

namespace {
struct CountCache {
    int count = 0;
    uint64_t generation = 0;  // 0: not read yet
};
CountCache& Cache() {
    static CountCache c;
    return c;
}
// Read at once by every caller: one buffer, so a save of a known key allocates nothing.
const std::string& HolderKey(std::string_view key) {
    thread_local std::string buffer;
    buffer.assign(PrefsSavingType::KEY_HOLDER_INDEX).append(key);
    return buffer;
}
}  // namespace

std::string PrefsSavingType::SlotKey(int slot) {
    return fmt::format(INDEX_HOLDER_KEY, slot);
}

int PrefsSavingType::Counts() {
    CountCache& c = Cache();
    // A new store, or one emptied by DeleteAll, has a registry of its own.
    Preferences::Store();
    if (c.generation != Preferences::Generation()) {
        c.count = std::max(0, Preferences::GetInt(NUMBERS_COUNTER_KEY, 0));
        c.generation = Preferences::Generation();
    }
    return c.count;
}

void PrefsSavingType::SetCounts(int count) {
    Counts();
    Cache().count = count;
    Preferences::SetInt(NUMBERS_COUNTER_KEY, count);
}

void PrefsSavingType::Register(std::string_view key) {
    // A key gets a slot when first saved, and again when saved after a delete (its old slot
    // stays behind, but is no longer the slot its holder names).
    const std::string holder = HolderKey(key);
    if (Preferences::GetInt(holder, -1) >= 0) return;
    const int slot = Counts();
    if (slot == std::numeric_limits<int>::max()) {
        // Only a damaged counter gets here: the value is saved, it just cannot be listed.
        SS_LOG_WARN("saved data: the key registry is full (\"{}\" is {}); '{}' is saved but not listed",
                    NUMBERS_COUNTER_KEY, slot, key);
        return;
    }
    SetCounts(slot + 1);
    Preferences::SetInt(holder, slot);
    Preferences::SetString(SlotKey(slot), key);
}

namespace {
// The first save of a key writes four keys (the value and three registry entries): they land
// together, so a key is never saved without being listed. Later saves write one key.
template <class F>
void SaveAndRegister(std::string_view key, F set, void (*reg)(std::string_view)) {
    if (Preferences::GetInt(HolderKey(key), -1) >= 0) {
        set();
        return;
    }
    engine::PreferenceTransaction firstSave;
    set();
    reg(key);
}
}  // namespace

void PrefsSavingType::SaveInt(std::string_view key, int32_t value) {
    SaveAndRegister(
        key, [&] { Preferences::SetInt(key, value); }, &Register);
}
void PrefsSavingType::SaveFloat(std::string_view key, float value) {
    SaveAndRegister(
        key, [&] { Preferences::SetFloat(key, value); }, &Register);
}
void PrefsSavingType::SaveText(std::string_view key, std::string_view value) {
    SaveAndRegister(
        key, [&] { Preferences::SetString(key, value); }, &Register);
}

int32_t PrefsSavingType::LoadInt(std::string_view key, int32_t defaultValue) {
    return Preferences::GetInt(key, defaultValue);
}
float PrefsSavingType::LoadFloat(std::string_view key, float defaultValue) {
    return Preferences::GetFloat(key, defaultValue);
}
std::string PrefsSavingType::LoadText(std::string_view key, std::string_view defaultValue) {
    return Preferences::GetString(key, defaultValue);
}

bool PrefsSavingType::HasKey(std::string_view key) {
    return Preferences::HasKey(key);
}

void PrefsSavingType::DeleteKey(std::string_view key) {
    Preferences::DeleteKey(key);
    Preferences::SetInt(HolderKey(key), -1);
}

void PrefsSavingType::DeleteAll() {
    Preferences::DeleteAll();
}

std::string PrefsSavingType::FloatText(float value) {
    return fmt::format("{}", value);
}

bool PrefsSavingType::ParseInt(std::string_view text, int32_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool PrefsSavingType::ParseFloat(std::string_view text, float& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string PrefsSavingType::LoadRaw(std::string_view key) {
    switch (Preferences::KindOf(key)) {
        case engine::ValueKind::Int:
            return std::to_string(Preferences::GetInt(key, 0));
        case engine::ValueKind::Float:
            return FloatText(Preferences::GetFloat(key, 0));
        case engine::ValueKind::String:
            return Preferences::GetString(key);
        case engine::ValueKind::None:
            break;
    }
    return {};
}

void PrefsSavingType::SaveRaw(std::string_view key, std::string_view value) {
    int32_t i;
    float f;
    if (ParseInt(value, i))
        Preferences::SetInt(key, i);
    else if (ParseFloat(value, f))
        Preferences::SetFloat(key, f);
    else
        Preferences::SetString(key, value);
}

std::unique_ptr<SaveTransaction> PrefsSavingType::BeginTransaction() {
    struct Group final : SaveTransaction {
        engine::PreferenceTransaction transaction;
    };
    return std::make_unique<Group>();
}

KeySequence PrefsSavingType::GetAllKeys() {
    return KeySequence([](int& slot, std::string& key) {
        while (slot < Counts()) {
            const int current = slot++;
            const std::string slotKey = SlotKey(current);
            if (!Preferences::HasKey(slotKey)) continue;  // a save cut short before naming its slot
            std::string name = Preferences::GetString(slotKey);
            if (Preferences::GetInt(HolderKey(name), -1) != current)
                continue;  // deleted, or re-registered later
            key = std::move(name);
            return true;
        }
        return false;
    });
}

}  // namespace game
