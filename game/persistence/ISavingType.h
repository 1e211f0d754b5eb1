// ISavingType: a saving backend of the save system. Integers, floats and texts are stored as the
// backend's own kinds of value; any other record as JSON text (RecordJson.h).
//
// Index
//   Save<T>(key, value)        int32_t, float, text, a record, or an optional record
//   Load<T>(key, default)      the same types; the default for a missing key, a key of another
//                              kind, or a record key holding empty or unreadable text
//   HasKey, DeleteKey, DeleteAll
//   LoadRaw / SaveRaw          any stored value as text / a text stored in the kind it parses as
//   GetAllKeys                 the keys registered by Save
//   BeginTransaction           the saves made while the returned scope lives land together
//                              (SaveScope in SaveSystem.h is how game code asks for it)
//   Save*/Load* primitives     what an implementation provides
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "game/persistence/KeySequence.h"
#include "game/persistence/RecordJson.h"

namespace game {

// A backend's open group of saves; ending it (destroying it) commits, or rolls back when an
// exception is leaving the scope that holds it.
class SaveTransaction {
  public:
    virtual ~SaveTransaction() = default;
};

class ISavingType : public engine::Reflectable {
  public:
    SS_CLASS(ISavingType, engine::Reflectable)
    SS_FIELDS()

    template <class T>
    void Save(std::string_view key, const T& value) {
        if constexpr (std::is_same_v<T, int32_t>) {
            SaveInt(key, value);
        } else if constexpr (std::is_same_v<T, float>) {
            SaveFloat(key, value);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            SaveText(key, std::string_view(value));
        } else if constexpr (IsOptional<T>::value) {
            if (value)
                SaveText(key, WriteRecord(*value, TextOf(key)));
            else
                SaveText(key, std::string_view());
        } else {
            static_assert(IsRecord<T>, "Save takes int32_t, float, text or a reflected record");
            SaveText(key, WriteRecord(value, TextOf(key)));
        }
    }

    template <class T>
    T Load(std::string_view key, T defaultValue) {
        if constexpr (std::is_same_v<T, int32_t>) {
            return LoadInt(key, defaultValue);
        } else if constexpr (std::is_same_v<T, float>) {
            return LoadFloat(key, defaultValue);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return LoadText(key, defaultValue);
        } else if constexpr (IsOptional<T>::value) {
            typename T::value_type record{};
            if (!LoadRecord(key, record)) return defaultValue;
            return T(std::move(record));
        } else {
            static_assert(IsRecord<T>, "Load takes int32_t, float, std::string or a reflected record");
            T record{};
            if (!LoadRecord(key, record)) return defaultValue;
            return record;
        }
    }
    std::string Load(std::string_view key, const char* defaultValue) { return LoadText(key, defaultValue); }

    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    virtual std::string LoadRaw(std::string_view key) = 0;
    virtual void SaveRaw(std::string_view key, std::string_view value) = 0;
    virtual KeySequence GetAllKeys() = 0;
    // A backend that cannot group its saves returns null: each save then stands alone.
    virtual std::unique_ptr<SaveTransaction> BeginTransaction() { return nullptr; }

    // Primitives of an implementation.
    virtual void SaveInt(std::string_view key, int32_t value) = 0;
    virtual void SaveFloat(std::string_view key, float value) = 0;
    virtual void SaveText(std::string_view key, std::string_view value) = 0;
    virtual int32_t LoadInt(std::string_view key, int32_t defaultValue) = 0;
    virtual float LoadFloat(std::string_view key, float defaultValue) = 0;
    virtual std::string LoadText(std::string_view key, std::string_view defaultValue) = 0;

  private:
    // The text of each record key's last save, rewritten in place by the next one.
    RecordText& TextOf(std::string_view key) {
        auto it = _recordTexts.find(key);
        if (it == _recordTexts.end()) it = _recordTexts.emplace(std::string(key), RecordText{}).first;
        return it->second;
    }
    std::map<std::string, RecordText, std::less<>> _recordTexts;

    template <class R>
    bool LoadRecord(std::string_view key, R& out) {
        const std::string text = LoadText(key, {});
        if (text.empty()) return false;
        std::string error;
        if (ReadRecord(text, out, error)) return true;
        SS_LOG_WARN("saved record '{}' could not be read ({}); using its default", key, error);
        return false;
    }
};

}  // namespace game
