// Event assets: data assets that hold their own set of listeners, independent of the bus.
// Listener components register with an asset while they are enabled; senders and game code
// raise the asset.
//
// Index
//   IGameEventListener<T>, IGameEventSender<T>
//   GameEventBase<T>                   RegisterListener / UnregisterListener / Invoke
//   BoolEvent, IntEvent, VoidEvent     Invoke() raises the asset's own value
//   GameEventListenerBase<T, E, UER>   component: registers while enabled, runs _response
//   BoolListener, IntListener, VoidListener
//   GameEventSender<T, TE>, VoidSender
//   GameVariableBase<T>, IntVariable, FloatVariable   values set in the editor
//
// A raise calls the listeners registered when it began, skipping any that leave the set during
// the raise (so a listener disabled or destroyed by an earlier one is never called); listeners
// that join during a raise hear the next one.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/core/events/EventListeners.h"

namespace game {

template <class T>
class IGameEventListener {
  public:
    virtual ~IGameEventListener() = default;
    virtual void OnEventInvoked(T value) = 0;
};

template <class T>
class IGameEventSender {
  public:
    virtual ~IGameEventSender() = default;
    virtual void Send(T value) = 0;
};

template <class T>
class GameEventBase : public engine::DataAsset {
  public:
    SS_CLASS(GameEventBase, engine::DataAsset)
    SS_FIELDS()

    // Registering twice leaves one entry; unregistering an absent listener does nothing.
    void RegisterListener(IGameEventListener<T>* listener) {
        if (listener && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
            _listeners.push_back(listener);
    }
    void UnregisterListener(IGameEventListener<T>* listener) {
        auto it = std::find(_listeners.begin(), _listeners.end(), listener);
        if (it != _listeners.end()) _listeners.erase(it);
    }
    bool HasListener(IGameEventListener<T>* listener) const {
        return std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end();
    }
    size_t ListenerCount() const { return _listeners.size(); }

    void Invoke(T value) {
        const std::vector<IGameEventListener<T>*> snapshot = _listeners;
        for (IGameEventListener<T>* l : snapshot)
            if (HasListener(l)) l->OnEventInvoked(value);
    }

  protected:
    GameEventBase() = default;

  private:
    std::vector<IGameEventListener<T>*> _listeners;  // a set: no duplicates
};

class BoolEvent : public GameEventBase<bool> {
  public:
    SS_CLASS(BoolEvent, GameEventBase<bool>)
    SS_FIELDS(_value)
    SS_METHOD_LIST(b.template Method<static_cast<void (Self::*)(bool)>(&Self::Invoke)>("Invoke");
                   b.template Method<static_cast<void (Self::*)()>(&Self::Invoke)>("Invoke");)
    void Invoke(bool value) { GameEventBase<bool>::Invoke(value); }
    void Invoke() { Invoke(_value); }
    bool _value = false;
};

class IntEvent : public GameEventBase<int> {
  public:
    SS_CLASS(IntEvent, GameEventBase<int>)
    SS_FIELDS(_value)
    SS_METHOD_LIST(b.template Method<static_cast<void (Self::*)(int)>(&Self::Invoke)>("Invoke");
                   b.template Method<static_cast<void (Self::*)()>(&Self::Invoke)>("Invoke");)
    void Invoke(int value) { GameEventBase<int>::Invoke(value); }
    void Invoke() { Invoke(_value); }
    int _value = 0;
};

class VoidEvent : public GameEventBase<Void> {
  public:
    SS_CLASS(VoidEvent, GameEventBase<Void>)
    SS_FIELDS()
    SS_METHOD_LIST(b.template Method<static_cast<void (Self::*)()>(&Self::Invoke)>("Invoke");)
    using GameEventBase<Void>::Invoke;
    void Invoke() { Invoke(Void{}); }
};

template <class T, class E, class UER>
class GameEventListenerBase : public engine::Behaviour, public IGameEventListener<T> {
  public:
    SS_CLASS(GameEventListenerBase, engine::Behaviour)
    SS_FIELDS(_gameEvent, _response)

    engine::Ref<E> _gameEvent;
    UER _response;

    void OnEventInvoked(T value) override { _response.Invoke(value); }

  protected:
    GameEventListenerBase() = default;
    void WhenEnabled() override {
        if (E* e = _gameEvent.Get()) e->RegisterListener(this);
    }
    void WhenDisabled() override {
        if (E* e = _gameEvent.Get()) e->UnregisterListener(this);
    }
};

class BoolListener : public GameEventListenerBase<bool, BoolEvent, engine::CallbackList<bool>> {
  public:
    SS_CLASS(BoolListener, GameEventListenerBase<bool, BoolEvent, engine::CallbackList<bool>>)
    SS_FIELDS()
};

class IntListener : public GameEventListenerBase<int, IntEvent, engine::CallbackList<int>> {
  public:
    SS_CLASS(IntListener, GameEventListenerBase<int, IntEvent, engine::CallbackList<int>>)
    SS_FIELDS()
};

class VoidListener : public GameEventListenerBase<Void, VoidEvent, VoidCallbackList> {
  public:
    SS_CLASS(VoidListener, GameEventListenerBase<Void, VoidEvent, VoidCallbackList>)
    SS_FIELDS()
};

template <class T, class TE>
class GameEventSender : public engine::Behaviour, public IGameEventSender<T> {
  public:
    SS_CLASS(GameEventSender, engine::Behaviour)
    SS_FIELDS(_event)

    engine::Ref<TE> _event;

    // Without an event asset nothing can be sent: the configuration is wrong, say so.
    void Send(T value) override {
        if (TE* e = _event.Get())
            e->Invoke(value);
        else
            SS_LOG_ERROR("{} on '{}': no event asset set, nothing sent", this->GetClass().name,
                         this->GetSceneObject() ? this->GetSceneObject()->Name() : std::string());
    }

  protected:
    GameEventSender() = default;
};

class VoidSender : public GameEventSender<Void, VoidEvent> {
  public:
    SS_CLASS(VoidSender, GameEventSender<Void, VoidEvent>)
    SS_FIELDS()
    SS_METHOD_LIST(b.template Method<static_cast<void (Self::*)()>(&Self::Send)>("Send");)
    using GameEventSender<Void, VoidEvent>::Send;
    void Send() { Send(Void{}); }
};

template <class T>
class GameVariableBase : public engine::DataAsset {
  public:
    SS_CLASS(GameVariableBase, engine::DataAsset)
    SS_FIELDS(Value)
    T Value{};

  protected:
    GameVariableBase() = default;
};

class IntVariable : public GameVariableBase<int> {
  public:
    SS_CLASS(IntVariable, GameVariableBase<int>)
    SS_FIELDS()
};

class FloatVariable : public GameVariableBase<float> {
  public:
    SS_CLASS(FloatVariable, GameVariableBase<float>)
    SS_FIELDS()
};

}  // namespace game
