// EventKey: the text a bus key stands for. Keys are compared exactly (ordinal, case-sensitive).
// An enumeration value stands for its enumerator's name alone ("Win" for MainEnumEvent::Win), so
// enumerations sharing an enumerator name share that key; a value without a name becomes its
// decimal digits. Building a key never allocates after the first use of an enumeration value:
// a name points into the enumeration's name table, digits into the table of key texts.
//
// Any enumeration with a name table (SS_ENUM_NAMES) can be a key.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Reflection.h"

namespace game {

template <class E>
concept EventEnum = std::is_enum_v<E> && engine::EnumTraits<E>::defined;

namespace internal {
// Every key text the bus has met gets a small number (from 1), so that a raise under an
// enumeration key finds its handler list by index instead of hashing the name each time.
struct InternedKey {
    std::string_view text;  // the interned copy: lives until the process ends
    uint32_t id;
};
InternedKey InternKeyText(std::string_view text);  // allocates only the first time a text is seen

// Name and number of each enumerator of E, filled in at the first use of each value. The table is
// a plain pointer and length (no guarded local static): building a key is on every raise's path.
template <class E>
struct EnumKeyCache {
    struct Entry {
        const char* name = nullptr;
        uint32_t len = 0;
        uint32_t id = 0;  // 0: not yet interned
    };
    static const Entry* Lookup(E value) {
        const auto v =
            static_cast<uint64_t>(static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(value)));
        if (v < size && table[v].id != 0) return &table[v];
        return Fill(value);
    }

  private:
    static const Entry* Fill(E value) {
        if (!table) {
            size = engine::EnumInfoOf<E>().values.size();
            table = new Entry[size]();  // lives until the process ends, like the key texts
        }
        const auto v = static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(value));
        if (v < 0 || static_cast<uint64_t>(v) >= size) return nullptr;
        Entry& e = table[static_cast<size_t>(v)];
        std::string_view name = engine::EnumNameView(value);
        e.name = name.data();
        e.len = static_cast<uint32_t>(name.size());
        e.id = InternKeyText(name).id;
        return &e;
    }
    static inline Entry* table = nullptr;
    static inline uint64_t size = 0;
};
}  // namespace internal

class EventKey {
  public:
    EventKey(std::string_view text) : _ptr(text.data()), _len(text.size()) {}
    EventKey(const char* text) : _ptr(text ? text : ""), _len(text ? std::strlen(text) : 0) {}
    EventKey(const std::string& text) : _ptr(text.data()), _len(text.size()) {}
    template <EventEnum E>
    EventKey(E value) {
        if (const auto* e = internal::EnumKeyCache<E>::Lookup(value)) {
            _ptr = e->name;
            _len = e->len;
            _id = e->id;
            return;
        }
        // A value without a name: its digits, interned (once per value).
        char digits[24];
        auto v = static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(value));
        auto r = std::to_chars(digits, digits + sizeof(digits), v);
        const internal::InternedKey k =
            internal::InternKeyText({digits, static_cast<size_t>(r.ptr - digits)});
        _ptr = k.text.data();
        _len = k.text.size();
        _id = k.id;
    }
    EventKey(const EventKey& o) = default;
    EventKey& operator=(const EventKey& o) = default;

    std::string_view Text() const { return std::string_view(_ptr, _len); }
    operator std::string_view() const { return Text(); }
    std::string ToString() const { return std::string(Text()); }
    // The text's number when the key already knows it (enumeration keys); 0 otherwise.
    uint32_t Id() const { return _id; }

  private:
    const char* _ptr = "";
    size_t _len = 0;
    uint32_t _id = 0;
};

// The key text of an enumeration value, as an owned string.
template <EventEnum E>
std::string EventKeyName(E value) {
    return EventKey(value).ToString();
}

}  // namespace game
