// Scene components that wire the event bus without code: listeners run their editor-bound
// callback lists when a key is raised, senders raise a key when called (from a button or another
// component's callback list).
//
// Index
//   Void, VoidCallbackList        the empty value type and a callback list taking it
//   MainEventListener             a MainEnumEvent key, no argument
//   CompositeCustomVoidListener   several text keys, no argument, one callback list each
//   CustomEventListener<T, UE>    a text key of the typed registry (argument type T)
//   CustomBoolListener, CustomIntListener, CustomVoidListener
//   MainEventSender, CustomVoidSender, CustomBoolSender
//
// Listeners are subscribed exactly while they are enabled (subscribe on enable, dispose on
// disable), so a disabled listener hears nothing and subscribes afresh when enabled again.
#pragma once

#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "game/core/events/EventDisposal.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"

namespace game {

// Stands for "no value" wherever a type argument is required.
struct Void {
    friend bool operator==(Void, Void) { return true; }
};
using VoidCallbackList = engine::CallbackList<Void>;

class MainEventListener : public engine::Behaviour {
  public:
    SS_CLASS(MainEventListener, engine::Behaviour)
    SS_FIELDS(_event, _callback)

    MainEnumEvent _event = MainEnumEvent::NextLevel;
    engine::CallbackList<> _callback;

  protected:
    void WhenEnabled() override;
    void WhenDisabled() override { _disposal.Dispose(); }

  private:
    void OnRaised() { _callback.Invoke(); }
    EventDisposal _disposal;
};

class CompositeCustomVoidListener : public engine::Behaviour {
  public:
    struct EventRecord : engine::Reflectable {
        SS_CLASS(EventRecord, engine::Reflectable)
        SS_FIELDS(eventName, callback)
        std::string eventName;
        engine::CallbackList<> callback;
    };

    SS_CLASS(CompositeCustomVoidListener, engine::Behaviour)
    SS_FIELDS(_events)

    std::vector<EventRecord> _events;

  protected:
    void WhenEnabled() override;
    void WhenDisabled() override { _dispose.Dispose(); }

  private:
    EventDisposal _dispose;
};

template <class T, class UE>
class CustomEventListener : public engine::Behaviour {
  public:
    SS_CLASS(CustomEventListener, engine::Behaviour)
    SS_FIELDS(_eventName, _callback)

    std::string _eventName;
    UE _callback;

  protected:
    CustomEventListener() = default;
    void WhenEnabled() override { _dispose.Add(Subscribe()); }
    void WhenDisabled() override { _dispose.Dispose(); }
    // The typed registry by default; the Void listener uses the no-argument one.
    virtual DisposeContainer Subscribe() {
        return EventManager::Add(_eventName, this, &CustomEventListener::OnRaised);
    }
    void OnRaised(T value) { _callback.Invoke(value); }

    EventDisposal _dispose;
};

class CustomBoolListener : public CustomEventListener<bool, engine::CallbackList<bool>> {
  public:
    SS_CLASS(CustomBoolListener, CustomEventListener<bool, engine::CallbackList<bool>>)
    SS_FIELDS()
};

class CustomIntListener : public CustomEventListener<int, engine::CallbackList<int>> {
  public:
    SS_CLASS(CustomIntListener, CustomEventListener<int, engine::CallbackList<int>>)
    SS_FIELDS()
};

// Hears the no-argument raises of its key (CustomVoidSender, MainEventSender, game code).
class CustomVoidListener : public CustomEventListener<Void, VoidCallbackList> {
  public:
    SS_CLASS(CustomVoidListener, CustomEventListener<Void, VoidCallbackList>)
    SS_FIELDS()

  protected:
    DisposeContainer Subscribe() override;

  private:
    void OnRaisedVoid() { _callback.Invoke(Void{}); }
};

class MainEventSender : public engine::Behaviour {
  public:
    SS_CLASS(MainEventSender, engine::Behaviour)
    SS_FIELDS(_event)
    SS_METHODS(Send)

    MainEnumEvent _event = MainEnumEvent::NextLevel;
    void Send() { EventManager::Invoke(_event); }
};

class CustomVoidSender : public engine::Behaviour {
  public:
    SS_CLASS(CustomVoidSender, engine::Behaviour)
    SS_FIELDS(_eventName)
    SS_METHODS(Send)

    std::string _eventName;
    void Send() { EventManager::Invoke(_eventName); }
};

class CustomBoolSender : public engine::Behaviour {
  public:
    SS_CLASS(CustomBoolSender, engine::Behaviour)
    SS_FIELDS(_eventName)
    // Callback lists find the flag form first: a button passes true with a fixed Bool argument.
    SS_METHOD_LIST(b.template Method<static_cast<void (Self::*)(bool)>(&Self::Send)>("Send");
                   b.template Method<static_cast<void (Self::*)()>(&Self::Send)>("Send");)

    static constexpr bool DefaultFlag = true;
    std::string _eventName;
    void Send(bool flag) { EventManager::Invoke<bool>(_eventName, flag); }
    void Send() { Send(DefaultFlag); }
};

}  // namespace game
