// Local notifications: the game's two notification channels, registered each time a
// PushNotifications component starts, and the operations that schedule a titled notification on
// either. The platform's service sits behind INotificationBackend (a phone port adds its own); the
// desktop one records what it is asked for and logs it.
//
// Index
//   NotificationChannel        identifier, name, description, importance, bypass, vibration, visibility
//   Notification               title, text, firing time
//   INotificationBackend       RegisterChannel, SendNotification
//   DesktopNotifications       records and logs
//   PushNotifications          the component: Instance, the two channels, SendNotify and friends
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

struct NotificationChannel {
    std::string Id;
    std::string Name;
    std::string Description;
    int Importance = 0;  // 3 and 4: the platform's default and high importance
    bool CanBypassDnd = false;
    std::vector<int64_t> VibrationPattern;
    int LockScreenVisibility = 0;
};

struct Notification {
    std::string Title;
    std::string Text;
    std::chrono::system_clock::time_point FireTime;  // shown in local time
};

class INotificationBackend {
  public:
    virtual ~INotificationBackend() = default;
    // A channel registered again with the same identifier replaces the earlier description.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual void SendNotification(const Notification& notification, const std::string& channelId) = 0;
};

class DesktopNotifications : public INotificationBackend {
  public:
    struct Sent {
        Notification notification;
        std::string channelId;
    };
    void RegisterChannel(const NotificationChannel& channel) override;
    void SendNotification(const Notification& notification, const std::string& channelId) override;
    // Every registration in order (a channel registered twice is here twice).
    const std::vector<NotificationChannel>& Registered() const { return _registered; }
    const std::vector<Sent>& Scheduled() const { return _scheduled; }

  private:
    std::vector<NotificationChannel> _registered;
    std::vector<Sent> _scheduled;
};

class PushNotifications : public engine::Behaviour {
  public:
    SS_CLASS(PushNotifications, engine::Behaviour)
    SS_FIELDS()

    static constexpr const char* DefaultChannelId = "game_default_channel_id";
    static constexpr const char* ImportantChannelId = "game_important_channel_id";

    // The last created component.
    static PushNotifications* Instance() { return _instance.Get(); }
    // Empty until a component starts.
    static inline NotificationChannel notifyDefaultChannel;
    static inline NotificationChannel notifyImportantChannel;

    static void SendNotify(const NotificationChannel& channel, const std::string& title,
                           const std::string& text, std::chrono::system_clock::time_point time);
    static void SendDefaultNotify(const std::string& title, const std::string& text,
                                  std::chrono::system_clock::time_point time);
    static void SendImportantNotify(const std::string& title, const std::string& text,
                                    std::chrono::system_clock::time_point time);

    // The platform's service (a DesktopNotifications until one is installed).
    static INotificationBackend& Backend();
    static void SetBackend(std::unique_ptr<INotificationBackend> backend);
    // Forgets the channels (a new run in tests).
    static void ResetChannels();

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;

  private:
    static inline engine::Ref<PushNotifications> _instance;
};

void RegisterNotificationTypes();

}  // namespace game
