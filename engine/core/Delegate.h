// Delegate: a callable bound to an object and one of its member functions, a free function,
// or a stored callable. Two delegates are equal when they are bound to the same object and the
// same member function (or the same free function, or are copies of the same stored callable),
// which is what removal from a multicast list compares. Invoking never allocates; copying a
// delegate never allocates either (a stored callable is shared, not copied).
#pragma once

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
  public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // Free function.
    Delegate(R (*fn)(A...)) {
        if (!fn) return;
        Store(fn);
        _thunk = &FreeThunk;
    }

    // Member function of an object (non-const and const).
    // The method may be declared in a base class of the object's type; the object is stored as
    // that base, so equality does not depend on the static type the caller had.
    template <class C, class M, class = std::enable_if_t<std::is_base_of_v<M, C>>>
    Delegate(C* obj, R (M::*method)(A...)) {
        if (!obj || !method) return;
        _obj = static_cast<M*>(obj);
        Store(method);
        _thunk = &MemberThunk<M, R (M::*)(A...)>;
    }
    template <class C, class M, class = std::enable_if_t<std::is_base_of_v<M, C>>>
    Delegate(const C* obj, R (M::*method)(A...) const) {
        if (!obj || !method) return;
        _obj = static_cast<const M*>(obj);
        Store(method);
        _thunk = &MemberThunk<const M, R (M::*)(A...) const>;
    }

    // Any callable. The callable is stored once on the heap and shared by copies; a copy of
    // this delegate compares equal to it, a second FromCallable of the same lambda does not.
    // The optional owner is what RemoveAllOf(owner) matches.
    template <class F>
    static Delegate FromCallable(F&& f, const void* owner = nullptr) {
        using Fn = std::decay_t<F>;
        Delegate d;
        auto holder = std::make_shared<Fn>(std::forward<F>(f));
        d._obj = owner;
        d._state = holder;
        void* raw = holder.get();
        d.Store(raw);
        d._thunk = &CallableThunk<Fn>;
        return d;
    }

    R operator()(A... args) const { return _thunk(*this, std::forward<A>(args)...); }

    explicit operator bool() const { return _thunk != nullptr; }
    bool IsBoundTo(const void* obj) const { return _thunk && _obj == obj; }
    const void* Target() const { return _obj; }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a._thunk == b._thunk && a._obj == b._obj && std::memcmp(a._fn, b._fn, sizeof(a._fn)) == 0;
    }
    friend bool operator!=(const Delegate& a, const Delegate& b) { return !(a == b); }

  private:
    using Thunk = R (*)(const Delegate&, A...);

    template <class T>
    void Store(const T& value) {
        static_assert(sizeof(T) <= sizeof(_fn), "member function pointer too large for Delegate");
        std::memset(_fn, 0, sizeof(_fn));
        std::memcpy(_fn, &value, sizeof(T));
    }
    template <class T>
    T Load() const {
        T value;
        std::memcpy(&value, _fn, sizeof(T));
        return value;
    }

    static R FreeThunk(const Delegate& d, A... args) {
        return d.Load<R (*)(A...)>()(std::forward<A>(args)...);
    }
    template <class C, class M>
    static R MemberThunk(const Delegate& d, A... args) {
        C* obj = static_cast<C*>(const_cast<void*>(d._obj));
        return (obj->*(d.Load<M>()))(std::forward<A>(args)...);
    }
    template <class Fn>
    static R CallableThunk(const Delegate& d, A... args) {
        return (*static_cast<Fn*>(d.Load<void*>()))(std::forward<A>(args)...);
    }

    const void* _obj = nullptr;
    alignas(void*) unsigned char _fn[2 * sizeof(void*)] = {};
    Thunk _thunk = nullptr;
    std::shared_ptr<void> _state;
};

}  // namespace engine
