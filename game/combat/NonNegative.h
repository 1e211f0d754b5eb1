// NonNegative<T>: an editor-set number that must not be below zero (speeds, intervals, hit
// points). A negative value in an asset fails the load with the file, the field's JSON pointer
// and the value, instead of an enemy that walks backwards or waits forever. It reads and writes
// as a plain number and has the layout of T, so the console edits it like one.
#pragma once

#include <string>
#include <type_traits>

#include "engine/core/Reflection.h"

namespace game {

template <class T>
class NonNegative {
    static_assert(std::is_arithmetic_v<T>);

  public:
    NonNegative() = default;
    NonNegative(T v) : _value(v) {}
    operator T() const { return _value; }
    T Value() const { return _value; }
    NonNegative& operator=(T v) {
        _value = v;
        return *this;
    }

  private:
    T _value{};
};

static_assert(sizeof(NonNegative<float>) == sizeof(float));
static_assert(sizeof(NonNegative<int>) == sizeof(int));

}  // namespace game

namespace engine {
template <class T>
struct TypeTraits<game::NonNegative<T>> {
    static TypeDesc Make() {
        constexpr bool isInt = std::is_integral_v<T>;
        TypeDesc d = internal::ScalarDesc<game::NonNegative<T>>(isInt ? TypeKind::Int : TypeKind::Float,
                                                                isInt ? "int" : "float");
        d.read = [](void* dst, const Json& j, LoadContext& ctx) {
            T v{};
            TypeOf<T>()->read(&v, j, ctx);
            if (v < T{}) ctx.Fail("must not be negative, got " + std::to_string(v));
            *static_cast<game::NonNegative<T>*>(dst) = v;
        };
        d.write = [](const void* src, OrderedJson& out, SaveContext&) {
            out = static_cast<T>(*static_cast<const game::NonNegative<T>*>(src));
        };
        return d;
    }
};
}  // namespace engine
