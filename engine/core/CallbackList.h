// CallbackList<A...>: an editor-bound reaction list. Each call names a target object and one of
// its reflected methods, with either a fixed argument or the raised value ("dynamic"). Calls run
// in list order, then the listeners added at run time.
//
// JSON: an array of calls, e.g.
//   [ {"target": {"$ref": 4}, "method": "SetActive", "mode": "Bool", "boolArgument": false},
//     {"target": {"$ref": 7}, "method": "Play"} ]
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

enum class CallArgMode { Dynamic, Void, Bool, Int, Float, String, Object };
}  // namespace engine
SS_ENUM_NAMES(engine::CallArgMode, Dynamic, Void, Bool, Int, Float, String, Object)
namespace engine {

struct PersistentCall : public Reflectable {
    SS_CLASS(PersistentCall, Reflectable)
    SS_FIELDS(target, method, mode, boolArgument, intArgument, floatArgument, stringArgument, objectArgument)

    Ref<Object> target;
    std::string method;
    CallArgMode mode = CallArgMode::Dynamic;
    bool boolArgument = false;
    int intArgument = 0;
    float floatArgument = 0;
    std::string stringArgument;
    Ref<Object> objectArgument;

    // Runs the call; `dynamicArg` (may be null) points to a value of type `dynamicType`.
    void Invoke(const void* dynamicArg, const std::type_info* dynamicType) const;
};

class CallbackListBase : public Reflectable {
  public:
    SS_CLASS(CallbackListBase, Reflectable)
    SS_FIELDS(_calls)
    static constexpr bool kCustomTypeTraits = true;
    std::vector<PersistentCall>& Calls() { return _calls; }
    const std::vector<PersistentCall>& Calls() const { return _calls; }
    size_t PersistentCount() const { return _calls.size(); }

  protected:
    std::vector<PersistentCall> _calls;
};

template <class... A>
class CallbackList : public CallbackListBase {
    static_assert(sizeof...(A) <= 1, "callback lists take at most one argument");

  public:
    SS_CLASS(CallbackList, CallbackListBase)
    SS_FIELDS()

    void AddListener(const Delegate<void(A...)>& d) { _runtime.Add(d); }
    void RemoveListener(const Delegate<void(A...)>& d) { _runtime.Remove(d); }
    void RemoveAllListeners() { _runtime.Clear(); }
    size_t ListenerCount() const { return _runtime.Count(); }

    // A call or listener may destroy the list's owner: nothing after it runs.
    void Invoke(A... args) const {
        internal::RaiseTracker::Scope raise(_raises);
        if constexpr (sizeof...(A) == 0) {
            for (size_t i = 0; raise.Alive() && i < _calls.size(); ++i) _calls[i].Invoke(nullptr, nullptr);
        } else {
            InvokeOne(raise, args...);
        }
        if (raise.Alive()) _runtime.Invoke(args...);
    }

  private:
    template <class V>
    void InvokeOne(const internal::RaiseTracker::Scope& raise, const V& v) const {
        for (size_t i = 0; raise.Alive() && i < _calls.size(); ++i) _calls[i].Invoke(&v, &typeid(V));
    }
    Event<A...> _runtime;
    internal::RaiseTracker _raises;
};

// JSON of a callback list is the array of its calls (an object with "_calls" is accepted too).
template <class L>
struct TypeTraits<L, std::enable_if_t<std::is_base_of_v<CallbackListBase, L>>> {
    static TypeDesc Make() {
        TypeDesc d;
        d.kind = TypeKind::Struct;
        d.name = "CallbackList";
        d.classInfo = []() -> const ClassInfo* { return &ClassOf<L>(); };
        d.read = [](void* dst, const Json& j, LoadContext& ctx) {
            auto& l = *static_cast<L*>(dst);
            if (j.is_object() && j.contains("_calls")) {
                LoadContext::Scope s(ctx, "_calls");
                ReadValue(l.Calls(), j["_calls"], ctx);
            } else {
                ReadValue(l.Calls(), j, ctx);
            }
        };
        d.write = [](const void* src, OrderedJson& out, SaveContext& ctx) {
            out = WriteValue(static_cast<const L*>(src)->Calls(), ctx);
        };
        d.copy = [](void* dst, const void* src, CloneContext& ctx) {
            TypeOf<std::vector<PersistentCall>>()->copy(&static_cast<L*>(dst)->Calls(),
                                                        &static_cast<const L*>(src)->Calls(), ctx);
        };
        return d;
    }
};

}  // namespace engine
