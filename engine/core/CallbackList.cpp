/*
 * Carries out one stored call of a callback list: it finds the target's method by name through
 * reflection, checks that the argument fits, and invokes it with a pointer to the fixed or raised
 * value. The look-up is done anew on each Invoke, with PickMethod choosing among overloads by the
 * type that ModeType names. A method that is missing or takes another argument is logged and the
 * call skipped.
 */
#include "engine/core/CallbackList.h"

#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// The argument type a call's mode hands over (null: none; the dynamic type for Dynamic).
const std::type_info* ModeType(CallArgMode mode, const std::type_info* dynamicType) {
    switch (mode) {
        case CallArgMode::Dynamic:
            return dynamicType;
        case CallArgMode::Void:
            return nullptr;
        case CallArgMode::Bool:
            return &typeid(bool);
        case CallArgMode::Int:
            return &typeid(int);
        case CallArgMode::Float:
            return &typeid(float);
        case CallArgMode::String:
            return &typeid(std::string);
        // No single type can be named for an object argument; PickMethod looks for a method taking
        // a Ref instead.
        case CallArgMode::Object:
            return nullptr;
    }
    return nullptr;
}

// Among the methods of that name (overloads included), the one whose argument fits the call.
const MethodInfo* PickMethod(const ClassInfo& cls, const std::string& name, CallArgMode mode,
                             const std::type_info* dynamicType) {
    const MethodInfo* first = nullptr;
    const MethodInfo* noArg = nullptr;
    const std::type_info* want = ModeType(mode, dynamicType);
    // The walk goes from the class to its bases, so among equally fitting methods the most derived
    // one wins.
    for (const ClassInfo* c = &cls; c; c = c->base)
        for (const MethodInfo& m : c->methods) {
            if (m.name != name) continue;
            if (!first) first = &m;
            if (!m.argType) {
                if (!noArg) noArg = &m;
                if (mode == CallArgMode::Void) return &m;
                continue;
            }
            // The first method taking a Ref is chosen whatever class it refers to; Invoke checks
            // the object against it later.
            if (mode == CallArgMode::Object && m.argType->kind == TypeKind::Ref) return &m;
            if (want && *m.argCppType == *want) return &m;
        }
    // Without an exact fit, a method with no argument is preferred: an Int call on Play(float) and
    // Play() gets Play(). If Play(float) is the only one, it is returned so that Invoke can report
    // a wrong argument and not a missing method.
    return noArg ? noArg : first;
}
}  // namespace

void PersistentCall::Invoke(const void* dynamicArg, const std::type_info* dynamicType) const {
    Object* t = target.GetObject();
    // A target that is gone or a method left unset is passed over silently.
    if (!t || method.empty()) return;
    const MethodInfo* m = PickMethod(t->GetClass(), method, mode, dynamicType);
    if (!m) {
        SS_LOG_WARN("callback: '{}' ({}) has no method '{}'", t->Name(), t->GetClass().name, method);
        return;
    }
    // A method without an argument accepts every mode; the fixed or raised value is simply
    // dropped.
    if (!m->argType) {
        m->invoke(t, nullptr);
        return;
    }
    auto wrongArg = [&] {
        SS_LOG_WARN("callback: method '{}' of {} does not take the given argument", method,
                    t->GetClass().name);
    };
    switch (mode) {
        case CallArgMode::Dynamic:
            // The value is handed over as an untyped pointer, so the types must be identical: a
            // raised int is not converted for a method that takes a float.
            if (dynamicArg && dynamicType && *dynamicType == *m->argCppType)
                m->invoke(t, dynamicArg);
            else
                wrongArg();
            return;
        case CallArgMode::Void:
            // Methods without an argument were handled above, so this one needs a value that the
            // mode does not have.
            wrongArg();
            return;
        case CallArgMode::Bool:
            if (*m->argCppType == typeid(bool))
                m->invoke(t, &boolArgument);
            else
                wrongArg();
            return;
        case CallArgMode::Int:
            if (*m->argCppType == typeid(int))
                m->invoke(t, &intArgument);
            else
                wrongArg();
            return;
        case CallArgMode::Float:
            if (*m->argCppType == typeid(float))
                m->invoke(t, &floatArgument);
            else
                wrongArg();
            return;
        case CallArgMode::String:
            if (*m->argCppType == typeid(std::string))
                m->invoke(t, &stringArgument);
            else
                wrongArg();
            return;
        case CallArgMode::Object: {
            // The method takes a Ref<X>: let its type descriptor check the target's type.
            if (m->argType->kind != TypeKind::Ref || !m->argType->refSet) {
                wrongArg();
                return;
            }
            // A Ref<X> is two words; build one in place through the descriptor.
            alignas(16) unsigned char storage[64] = {};
            static_assert(sizeof(Ref<Object>) <= sizeof(storage));
            new (storage) Ref<Object>();
            // refSet refuses an object that is not of the class the method's Ref expects.
            if (!m->argType->refSet(storage, objectArgument.GetObject())) {
                wrongArg();
                return;
            }
            // The storage is local, so the method can use this Ref only during the call.
            m->invoke(t, storage);
            return;
        }
    }
}

}  // namespace engine
