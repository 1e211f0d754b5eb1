// UIEventSystem: events scoped to a view type, over DynamicEventManager. The key that reaches the
// bus is "UIVM_SWITCHER_" + T's full (namespace-qualified) type name + "_" + the key text, so two
// views never hear each other's keys.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "game/core/events/DynamicEventManager.h"
#include "game/core/events/TypeName.h"

namespace game {

class UIEventSystem {
  public:
    static constexpr std::string_view UIEventKey = "UIVM_SWITCHER_";

    template <class T>
    static std::string ScopedKey(EventKey key) {
        std::string k = Prefix<T>();
        k += key.Text();
        return k;
    }

    template <class T>
    static DisposeContainer AddEvent(EventKey key, const DynamicEventManager::ObjectHandler& handler) {
        return DynamicEventManager::Add(ScopedKey<T>(key), handler);
    }
    template <class T>
    static DisposeContainer AddEvent(EventKey key, const DynamicEventManager::ArrayHandler& handler) {
        return DynamicEventManager::Add(ScopedKey<T>(key), handler);
    }
    template <class T>
    static void RemoveEvent(EventKey key, const DynamicEventManager::ObjectHandler& handler) {
        WithScopedKey<T>(key, [&](std::string_view k) { DynamicEventManager::Remove(k, handler); });
    }
    template <class T>
    static void RemoveEvent(EventKey key, const DynamicEventManager::ArrayHandler& handler) {
        WithScopedKey<T>(key, [&](std::string_view k) { DynamicEventManager::Remove(k, handler); });
    }
    template <class T>
    static void InvokeEvent(EventKey key, const std::any& value) {
        WithScopedKey<T>(key, [&](std::string_view k) { DynamicEventManager::Invoke(k, value); });
    }
    template <class T>
    static void InvokeEvent(EventKey key, const ObjectArray& args) {
        WithScopedKey<T>(key, [&](std::string_view k) { DynamicEventManager::Invoke(k, args); });
    }

  private:
    template <class T>
    static const std::string& Prefix() {
        static const std::string prefix = std::string(UIEventKey) + FullTypeName<T>() + "_";
        return prefix;
    }
    // Builds the scoped key on the stack when it fits, so a raise allocates nothing.
    template <class T, class F>
    static void WithScopedKey(EventKey key, F&& f) {
        const std::string& prefix = Prefix<T>();
        std::string_view text = key.Text();
        char buffer[256];
        if (prefix.size() + text.size() <= sizeof(buffer)) {
            std::memcpy(buffer, prefix.data(), prefix.size());
            if (!text.empty()) std::memcpy(buffer + prefix.size(), text.data(), text.size());
            f(std::string_view(buffer, prefix.size() + text.size()));
        } else {
            f(std::string_view(ScopedKey<T>(key)));
        }
    }
};

}  // namespace game
