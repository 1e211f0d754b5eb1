// CachedCast<T>(p): dynamic_cast<T*>(p) for a polymorphic p, remembered per dynamic type.
// A cast's outcome (fails, or which offset it adds) depends only on the dynamic type of the
// object, so it is kept in a small table per T keyed by that type's type_info: a repeated cast
// costs a few loads instead of a walk of the class hierarchy that compares type names. Used on
// per-frame paths (component look-ups); the result is always the one dynamic_cast gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

namespace internal {
struct CastEntry {
    const std::type_info* type = nullptr;  // null: empty entry
    std::ptrdiff_t offset = 0;             // T* minus the source pointer, in bytes
    bool ok = false;                       // false: the cast fails for this type
};
}  // namespace internal

template <class T, class From>
T* CachedCast(From* p) {
    static_assert(std::is_polymorphic_v<From>, "CachedCast needs a polymorphic source type");
    if (!p) return nullptr;
    const std::type_info* type = &typeid(*p);
    // Direct-mapped; a collision only costs the dynamic_cast. Per thread, so workers may cast too.
    constexpr size_t kEntries = 16;
    static thread_local internal::CastEntry table[kEntries];
    internal::CastEntry& e = table[(reinterpret_cast<uintptr_t>(type) >> 4) % kEntries];
    char* const bytes = reinterpret_cast<char*>(const_cast<std::remove_cv_t<From>*>(p));
    if (e.type == type) return e.ok ? reinterpret_cast<T*>(bytes + e.offset) : nullptr;
    T* t = dynamic_cast<T*>(p);
    e.type = type;
    e.ok = t != nullptr;
    e.offset = t ? reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(t)) - bytes : 0;
    return t;
}

}  // namespace engine
