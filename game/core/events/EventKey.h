// EventKey: the text a bus key stands for. Keys are compared exactly (ordinal, case-sensitive).
// An enumeration value stands for its enumerator's name alone ("Win" for MainEnumEvent::Win), so
// enumerations sharing an enumerator name share that key; a value without a name becomes its
// decimal digits. Building a key never allocates: a name points into the enumeration's name
// table and digits live inside the key.
//
// Any enumeration with a name table (SS_ENUM_NAMES) can be a key.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Reflection.h"

namespace game {

template <class E>
concept EventEnum = std::is_enum_v<E> && engine::EnumTraits<E>::defined;

class EventKey {
  public:
    EventKey(std::string_view text) : _ptr(text.data()), _len(text.size()) {}
    EventKey(const char* text) : _ptr(text ? text : ""), _len(text ? std::strlen(text) : 0) {}
    EventKey(const std::string& text) : _ptr(text.data()), _len(text.size()) {}
    template <EventEnum E>
    EventKey(E value) {
        std::string_view name = engine::EnumNameView(value);
        if (!name.empty()) {
            _ptr = name.data();
            _len = name.size();
            return;
        }
        auto digits = static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(value));
        auto r = std::to_chars(_digits, _digits + sizeof(_digits), digits);
        _len = static_cast<size_t>(r.ptr - _digits);
        _ptr = nullptr;
    }
    EventKey(const EventKey& o) { *this = o; }
    EventKey& operator=(const EventKey& o) {
        _len = o._len;
        _ptr = o._ptr;
        std::memcpy(_digits, o._digits, sizeof(_digits));
        return *this;
    }

    std::string_view Text() const {
        return _ptr ? std::string_view(_ptr, _len) : std::string_view(_digits, _len);
    }
    operator std::string_view() const { return Text(); }
    std::string ToString() const { return std::string(Text()); }

  private:
    const char* _ptr = nullptr;  // null: the digits below
    size_t _len = 0;
    char _digits[24] = {};
};

// The key text of an enumeration value, as an owned string.
template <EventEnum E>
std::string EventKeyName(E value) {
    return EventKey(value).ToString();
}

}  // namespace game
