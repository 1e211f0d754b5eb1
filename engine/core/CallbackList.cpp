#include "engine/core/CallbackList.h"

#include "engine/core/GameObject.h"

namespace engine {

void PersistentCall::Invoke(const void* dynamicArg, const std::type_info* dynamicType) const {
    Object* t = target.GetObject();
    if (!t || method.empty()) return;
    const MethodInfo* m = t->GetClass().FindMethod(method);
    if (!m) {
        SS_LOG_WARN("callback: '{}' ({}) has no method '{}'", t->Name(), t->GetClass().name, method);
        return;
    }
    if (!m->argType) {
        m->invoke(t, nullptr);
        return;
    }
    auto wrongArg = [&] {
        SS_LOG_WARN("callback: method '{}' of {} does not take the given argument", method, t->GetClass().name);
    };
    switch (mode) {
        case CallArgMode::Dynamic:
            if (dynamicArg && dynamicType && *dynamicType == *m->argCppType)
                m->invoke(t, dynamicArg);
            else
                wrongArg();
            return;
        case CallArgMode::Void: wrongArg(); return;
        case CallArgMode::Bool:
            if (*m->argCppType == typeid(bool)) m->invoke(t, &boolArgument); else wrongArg();
            return;
        case CallArgMode::Int:
            if (*m->argCppType == typeid(int)) m->invoke(t, &intArgument); else wrongArg();
            return;
        case CallArgMode::Float:
            if (*m->argCppType == typeid(float)) m->invoke(t, &floatArgument); else wrongArg();
            return;
        case CallArgMode::String:
            if (*m->argCppType == typeid(std::string)) m->invoke(t, &stringArgument); else wrongArg();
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
            if (!m->argType->refSet(storage, objectArgument.GetObject())) {
                wrongArg();
                return;
            }
            m->invoke(t, storage);
            return;
        }
    }
}

}  // namespace engine
