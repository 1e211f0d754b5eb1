// Reflectable: the polymorphic base of every type whose fields are declared for reflection.
//
// Inside a class:
//   SS_CLASS(Type, Base)          names the type and its reflected base (Base may be a template id)
//   SS_FIELDS(_a, _b, ...)        the serialised fields, in declaration order, named as written
//   SS_METHODS(Send, Play)        methods callable from editor-bound callback lists (0 or 1 argument)
// Concrete types are entered into the name registry with engine::RegisterType<T>() (Reflection.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/PpForEach.h"

namespace engine {

struct ClassInfo;
template <class T>
class ClassBuilder;
template <class T>
const ClassInfo& ClassOf();

class Behaviour;
class Collision;
class Collider;

class Reflectable {
  public:
    using Self = Reflectable;
    static constexpr const char* StaticTypeName() { return "Reflectable"; }
    static uint32_t SsHookMask() { return 0; }
    virtual ~Reflectable() = default;
    virtual const ClassInfo& GetClass() const;
};

// Per-frame and event hooks a behaviour type overrides; a hook that is not overridden is never
// scheduled, so it costs nothing per frame.
enum HookBits : uint32_t {
    kHookEachFrame = 1u << 0,
    kHookEachLateFrame = 1u << 1,
    kHookEachPhysicsStep = 1u << 2,
    kHookAtFirstFrame = 1u << 3,
    kHookContactBegins = 1u << 4,
    kHookContactStays = 1u << 5,
    kHookContactEnds = 1u << 6,
    kHookOverlapBegins = 1u << 7,
    kHookOverlapStays = 1u << 8,
    kHookOverlapEnds = 1u << 9,
    kHookWhenSeen = 1u << 10,
    kHookWhenUnseen = 1u << 11,
    kHookWhenQuitting = 1u << 12,
    kHookWhenAppPaused = 1u << 13,
};

}  // namespace engine

// A hook counts as overridden when name lookup in T finds a declaration other than
// Behaviour's. Evaluated inside the class (SS_CLASS), so private overrides are seen too.
#define SS_INTERNAL_HOOK(T, name, bit, ...)                                                       \
    ([]<class U = T>()->uint32_t {                                                                \
        if constexpr (requires { &U::name; }) {                                                   \
            return std::is_same_v<decltype(&U::name), void (::engine::Behaviour::*)(__VA_ARGS__)> \
                       ? 0u                                                                       \
                       : static_cast<uint32_t>(bit);                                              \
        } else {                                                                                  \
            return 0u;                                                                            \
        }                                                                                         \
    }())

#define SS_INTERNAL_HOOK_MASK(T)                                                                    \
    (SS_INTERNAL_HOOK(T, EachFrame, ::engine::kHookEachFrame) |                                     \
     SS_INTERNAL_HOOK(T, EachLateFrame, ::engine::kHookEachLateFrame) |                             \
     SS_INTERNAL_HOOK(T, EachPhysicsStep, ::engine::kHookEachPhysicsStep) |                         \
     SS_INTERNAL_HOOK(T, AtFirstFrame, ::engine::kHookAtFirstFrame) |                               \
     SS_INTERNAL_HOOK(T, ContactBegins, ::engine::kHookContactBegins, const ::engine::Collision&) | \
     SS_INTERNAL_HOOK(T, ContactStays, ::engine::kHookContactStays, const ::engine::Collision&) |   \
     SS_INTERNAL_HOOK(T, ContactEnds, ::engine::kHookContactEnds, const ::engine::Collision&) |     \
     SS_INTERNAL_HOOK(T, OverlapBegins, ::engine::kHookOverlapBegins, ::engine::Collider*) |        \
     SS_INTERNAL_HOOK(T, OverlapStays, ::engine::kHookOverlapStays, ::engine::Collider*) |          \
     SS_INTERNAL_HOOK(T, OverlapEnds, ::engine::kHookOverlapEnds, ::engine::Collider*) |            \
     SS_INTERNAL_HOOK(T, WhenSeen, ::engine::kHookWhenSeen) |                                       \
     SS_INTERNAL_HOOK(T, WhenUnseen, ::engine::kHookWhenUnseen) |                                   \
     SS_INTERNAL_HOOK(T, WhenQuitting, ::engine::kHookWhenQuitting) |                               \
     SS_INTERNAL_HOOK(T, WhenAppPaused, ::engine::kHookWhenAppPaused, bool))

#define SS_CLASS(T, ...)                                   \
  public:                                                  \
    using Self [[maybe_unused]] = T;                       \
    using Super [[maybe_unused]] = __VA_ARGS__;            \
    static constexpr const char* StaticTypeName() {        \
        return #T;                                         \
    }                                                      \
    static uint32_t SsHookMask() {                         \
        return SS_INTERNAL_HOOK_MASK(Self);                \
    }                                                      \
    const ::engine::ClassInfo& GetClass() const override { \
        return ::engine::ClassOf<T>();                     \
    }

#define SS_INTERNAL_FIELD(f) b.template Field<&Self::f>(#f);
#define SS_FIELDS(...)                                                            \
    static void ReflectFields([[maybe_unused]] ::engine::ClassBuilder<Self>& b) { \
        SS_PP_FOR_EACH(SS_INTERNAL_FIELD, __VA_ARGS__)                            \
    }

#define SS_INTERNAL_METHOD(m) b.template Method<&Self::m>(#m);
#define SS_METHODS(...)                                                            \
    static void ReflectMethods([[maybe_unused]] ::engine::ClassBuilder<Self>& b) { \
        SS_PP_FOR_EACH(SS_INTERNAL_METHOD, __VA_ARGS__)                            \
    }
// Methods written out, for overloads:
//   SS_METHOD_LIST(b.template Method<static_cast<void (Self::*)(bool)>(&Self::Send)>("Send");)
#define SS_METHOD_LIST(...)                                                        \
    static void ReflectMethods([[maybe_unused]] ::engine::ClassBuilder<Self>& b) { \
        __VA_ARGS__                                                                \
    }
