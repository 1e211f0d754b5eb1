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

class MonoBehaviour;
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
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookFixedUpdate = 1u << 2,
    kHookStart = 1u << 3,
    kHookCollisionEnter = 1u << 4,
    kHookCollisionStay = 1u << 5,
    kHookCollisionExit = 1u << 6,
    kHookTriggerEnter = 1u << 7,
    kHookTriggerStay = 1u << 8,
    kHookTriggerExit = 1u << 9,
    kHookBecameVisible = 1u << 10,
    kHookBecameInvisible = 1u << 11,
    kHookApplicationQuit = 1u << 12,
    kHookApplicationPause = 1u << 13,
};

}  // namespace engine

// A hook counts as overridden when name lookup in T finds a declaration other than
// MonoBehaviour's. Evaluated inside the class (SS_CLASS), so private overrides are seen too.
#define SS_INTERNAL_HOOK(T, name, bit, ...)                                                           \
    ([]<class U = T>()->uint32_t {                                                                    \
        if constexpr (requires { &U::name; }) {                                                       \
            return std::is_same_v<decltype(&U::name), void (::engine::MonoBehaviour::*)(__VA_ARGS__)> \
                       ? 0u                                                                           \
                       : static_cast<uint32_t>(bit);                                                  \
        } else {                                                                                      \
            return 0u;                                                                                \
        }                                                                                             \
    }())

#define SS_INTERNAL_HOOK_MASK(T)                                                                        \
    (SS_INTERNAL_HOOK(T, Update, ::engine::kHookUpdate) |                                               \
     SS_INTERNAL_HOOK(T, LateUpdate, ::engine::kHookLateUpdate) |                                       \
     SS_INTERNAL_HOOK(T, FixedUpdate, ::engine::kHookFixedUpdate) |                                     \
     SS_INTERNAL_HOOK(T, Start, ::engine::kHookStart) |                                                 \
     SS_INTERNAL_HOOK(T, OnCollisionEnter, ::engine::kHookCollisionEnter, const ::engine::Collision&) | \
     SS_INTERNAL_HOOK(T, OnCollisionStay, ::engine::kHookCollisionStay, const ::engine::Collision&) |   \
     SS_INTERNAL_HOOK(T, OnCollisionExit, ::engine::kHookCollisionExit, const ::engine::Collision&) |   \
     SS_INTERNAL_HOOK(T, OnTriggerEnter, ::engine::kHookTriggerEnter, ::engine::Collider*) |            \
     SS_INTERNAL_HOOK(T, OnTriggerStay, ::engine::kHookTriggerStay, ::engine::Collider*) |              \
     SS_INTERNAL_HOOK(T, OnTriggerExit, ::engine::kHookTriggerExit, ::engine::Collider*) |              \
     SS_INTERNAL_HOOK(T, OnBecameVisible, ::engine::kHookBecameVisible) |                               \
     SS_INTERNAL_HOOK(T, OnBecameInvisible, ::engine::kHookBecameInvisible) |                           \
     SS_INTERNAL_HOOK(T, OnApplicationQuit, ::engine::kHookApplicationQuit) |                           \
     SS_INTERNAL_HOOK(T, OnApplicationPause, ::engine::kHookApplicationPause, bool))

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
