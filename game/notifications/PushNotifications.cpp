/*
 * Keeps one process-wide notification backend and routes all scheduling through it. A component
 * reaching its first frame fills the two static channels and registers them with the backend; the
 * send calls then pass on just the channel's Id with the title, text and time. Sending is static
 * and needs no component instance, but until that first frame, and again after ResetChannels, both
 * channels are blank.
 */
#include "game/notifications/PushNotifications.h"

#include <ctime>

#include "engine/core/Log.h"

namespace game {

namespace {
std::unique_ptr<INotificationBackend>& BackendSlot() {
    // Allocated on first use and never freed, so the backend can still be reached while other
    // statics are being destroyed at exit.
    static auto* slot = new std::unique_ptr<INotificationBackend>(std::make_unique<DesktopNotifications>());
    return *slot;
}

std::string LocalTimeText(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    // localtime_r fills the caller's own tm, so concurrent calls do not overwrite each other's
    // result as they could with localtime's shared one.
    localtime_r(&tt, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}
}  // namespace

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    _registered.push_back(channel);
    SS_LOG_INFO("notification channel '{}' registered: {} ({}), importance {}", channel.Id, channel.Name,
                channel.Description, channel.Importance);
}

void DesktopNotifications::SendNotification(const Notification& notification, const std::string& channelId) {
    _scheduled.push_back({notification, channelId});
    SS_LOG_INFO("notification scheduled on channel '{}' for {}: {} - {}", channelId,
                LocalTimeText(notification.FireTime), notification.Title, notification.Text);
}

INotificationBackend& PushNotifications::Backend() {
    return *BackendSlot();
}

void PushNotifications::SetBackend(std::unique_ptr<INotificationBackend> backend) {
    // Null installs a fresh desktop backend, so Backend() always has an object to dereference. The
    // assignment destroys the previous backend: references obtained from Backend() end with it,
    // and channels registered there are not carried over.
    BackendSlot() = backend ? std::move(backend) : std::make_unique<DesktopNotifications>();
}

void PushNotifications::ResetChannels() {
    notifyDefaultChannel = {};
    notifyImportantChannel = {};
}

void PushNotifications::SendNotify(const NotificationChannel& channel, const std::string& title,
                                   const std::string& text, std::chrono::system_clock::time_point time) {
    Backend().SendNotification({title, text, time}, channel.Id);
}

void PushNotifications::SendDefaultNotify(const std::string& title, const std::string& text,
                                          std::chrono::system_clock::time_point time) {
    SendNotify(notifyDefaultChannel, title, text, time);
}

void PushNotifications::SendImportantNotify(const std::string& title, const std::string& text,
                                            std::chrono::system_clock::time_point time) {
    SendNotify(notifyImportantChannel, title, text, time);
}

void PushNotifications::WhenCreated() {
    _instance.Reset(this);
}

void PushNotifications::AtFirstFrame() {
    // After the importance come no do-not-disturb bypass, no vibration pattern and visibility 0. A
    // second component runs this again and registers both channels once more.
    notifyDefaultChannel = {DefaultChannelId, "Default Channel", "Generic notifications", 3, false, {}, 0};
    Backend().RegisterChannel(notifyDefaultChannel);
    notifyImportantChannel = {ImportantChannelId, "Important Channel", "Important messages", 4, false, {}, 0};
    Backend().RegisterChannel(notifyImportantChannel);
}

void RegisterNotificationTypes() {
    engine::RegisterType<PushNotifications>();
}

}  // namespace game
