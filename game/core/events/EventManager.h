// EventManager: the process-wide bus the game meets on. A raise calls every handler subscribed
// under its key at once, synchronously, in the raiser's call.
//
// Every operation takes a key that is a text or an enumeration value (see EventKey); the three
// kinds of raise under one key text reach three disjoint sets of handlers:
//   Add(key, handler)            no argument         -> SingleEventHandler
//   Add<T>(key, handler)         one value of type T -> GenericEventHandler (exact type only)
//   Add(key, array handler)      one ObjectArray     -> ObjectArgsHandler
// and the matching Remove and Invoke. Object arguments are passed as pointers
// (T = LevelDataBase*, Player*, CurrencyReward*, engine::Transform*).
//
//   _disposal.Add(EventManager::Add(MainEnumEvent::Win, this, &GameLogic::OnWin));
//   EventManager::Invoke(PlayerEnum::WeaponModeSwitched, _mode);   // T = SuctionWeapon::WeaponMode
//   EventManager::Invoke<LevelDataBase*>(MainEnumEvent::PrepareLevel, data);  // name the table
#pragma once

#include <type_traits>

#include "game/core/events/EventHandlers.h"

namespace game {

class EventManager {
  public:
    using VoidHandler = engine::Delegate<void()>;
    template <class T>
    using Handler = engine::Delegate<void(T)>;
    using ArrayHandler = engine::Delegate<void(const ObjectArray&)>;

    // Subscribe --------------------------------------------------------------------------------
    static DisposeContainer Add(EventKey key, const VoidHandler& handler) {
        return SingleEventHandler::Add(key, handler);
    }
    static DisposeContainer Add(EventKey key, const ArrayHandler& handler) {
        return ObjectArgsHandler::Add(key, handler);
    }
    template <class T>
    static DisposeContainer Add(EventKey key, const Handler<T>& handler) {
        return GenericEventHandler::Add<T>(key, handler);
    }
    // Member-function forms: the method's parameter picks the registry. The method may be
    // declared in a base class of the object's type.
    template <class C, class B>
    requires std::is_base_of_v<B, C>
    static DisposeContainer Add(EventKey key, C* obj, void (B::*method)()) {
        return Add(key, VoidHandler(static_cast<B*>(obj), method));
    }
    template <class C, class B, class T>
    requires std::is_base_of_v<B, C>
    static DisposeContainer Add(EventKey key, C* obj, void (B::*method)(T)) {
        if constexpr (std::is_same_v<T, const ObjectArray&>)
            return Add(key, ArrayHandler(static_cast<B*>(obj), method));
        else
            return Add<T>(key, Handler<T>(static_cast<B*>(obj), method));
    }

    // Unsubscribe (the first equal entry) -------------------------------------------------------
    static void Remove(EventKey key, const VoidHandler& handler) { SingleEventHandler::Remove(key, handler); }
    static void Remove(EventKey key, const ArrayHandler& handler) { ObjectArgsHandler::Remove(key, handler); }
    template <class T>
    static void Remove(EventKey key, const Handler<T>& handler) {
        GenericEventHandler::Remove<T>(key, handler);
    }
    template <class C, class B>
    requires std::is_base_of_v<B, C>
    static void Remove(EventKey key, C* obj, void (B::*method)()) {
        Remove(key, VoidHandler(static_cast<B*>(obj), method));
    }
    template <class C, class B, class T>
    requires std::is_base_of_v<B, C>
    static void Remove(EventKey key, C* obj, void (B::*method)(T)) {
        if constexpr (std::is_same_v<T, const ObjectArray&>)
            Remove(key, ArrayHandler(static_cast<B*>(obj), method));
        else
            Remove<T>(key, Handler<T>(static_cast<B*>(obj), method));
    }

    // Raise ------------------------------------------------------------------------------------
    static void Invoke(EventKey key) { SingleEventHandler::Invoke(key); }
    static void Invoke(EventKey key, const ObjectArray& args) { ObjectArgsHandler::Invoke(key, args); }
    template <class T>
    static void Invoke(EventKey key, T value) {
        GenericEventHandler::Invoke<T>(key, value);
    }
};

}  // namespace game
