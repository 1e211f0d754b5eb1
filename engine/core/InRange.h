// Numbers an asset sets that must stay within bounds: a value outside fails the load with the
// file, the field's JSON pointer and the value, instead of a body with negative mass or a count
// that reserves gigabytes. Both read and write as plain numbers and have the layout of T, so the
// developer console edits them like one.
//
// Index
//   InRange<T, Lo, Hi>   a number in [Lo, Hi] (whole-number bounds; floats must also be finite)
//   NonNegative<T>       a number not below zero
//
//   InRange<int, 1, 1000> _capacity{10};
//   NonNegative<float> _speed{3.5f};
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/core/Reflection.h"

namespace engine {

template <class T, long long Lo, long long Hi>
class InRange {
    static_assert(std::is_arithmetic_v<T>);
    static_assert(Lo <= Hi);

  public:
    static constexpr long long kMin = Lo;
    static constexpr long long kMax = Hi;

    InRange() = default;
    InRange(T v) : _value(v) {}
    operator T() const { return _value; }
    T Value() const { return _value; }
    InRange& operator=(T v) {
        _value = v;
        return *this;
    }

    static bool Accepts(T v) {
        if constexpr (std::is_floating_point_v<T>)
            if (!std::isfinite(v)) return false;
        return !(static_cast<long double>(v) < static_cast<long double>(Lo)) &&
               !(static_cast<long double>(v) > static_cast<long double>(Hi));
    }
    // What is wrong with `v` ("must not be negative, got -2.500000"); empty when it is accepted.
    static std::string Problem(T v) {
        if (Accepts(v)) return {};
        const std::string got = ", got " + std::to_string(v);
        if constexpr (std::is_floating_point_v<T>)
            if (!std::isfinite(v)) return "must be a finite number" + got;
        if (Hi != Unbounded())
            return "must be between " + std::to_string(Lo) + " and " + std::to_string(Hi) + got;
        if (static_cast<long double>(v) > static_cast<long double>(Hi)) return "is too large" + got;
        if (Lo == 0) return "must not be negative" + got;
        return "must be at least " + std::to_string(Lo) + got;
    }

  private:
    static constexpr long long Unbounded() {
        if constexpr (std::is_integral_v<T>)
            return static_cast<long long>(std::numeric_limits<T>::max());
        else
            return std::numeric_limits<long long>::max();
    }
    T _value{};
};

template <class T>
using NonNegative = InRange<T, 0,
                            std::is_integral_v<T> ? static_cast<long long>(std::numeric_limits<T>::max())
                                                  : std::numeric_limits<long long>::max()>;

static_assert(sizeof(NonNegative<float>) == sizeof(float));
static_assert(sizeof(InRange<int, 0, 10>) == sizeof(int));

template <class T, long long Lo, long long Hi>
struct TypeTraits<InRange<T, Lo, Hi>> {
    static TypeDesc Make() {
        using R = InRange<T, Lo, Hi>;
        constexpr bool isInt = std::is_integral_v<T>;
        TypeDesc d =
            internal::ScalarDesc<R>(isInt ? TypeKind::Int : TypeKind::Float, isInt ? "int" : "float");
        d.read = [](void* dst, const Json& j, LoadContext& ctx) {
            T v{};
            TypeOf<T>()->read(&v, j, ctx);
            if (std::string why = R::Problem(v); !why.empty()) ctx.Fail(why);
            *static_cast<R*>(dst) = v;
        };
        d.write = [](const void* src, OrderedJson& out, SaveContext&) {
            out = static_cast<T>(*static_cast<const R*>(src));
        };
        return d;
    }
};

}  // namespace engine
