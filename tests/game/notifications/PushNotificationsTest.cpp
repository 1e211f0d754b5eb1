// Local notifications: the two channels registered in order at every start, notifications sent on
// their channel's identifier, and the desktop service recording what it is asked for.
#include <gtest/gtest.h>

#include "game/notifications/PushNotifications.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

using game::Notification;
using game::NotificationChannel;
using game::PushNotifications;

// The platform's service as the game sees it: what was asked, in order.
class RecordingService : public game::INotificationBackend {
  public:
    // The log is held by reference and belongs to the fixture, so it can still be read after the
    // service has been handed over. It must outlive the service, which is why TearDown replaces
    // the backend while the log still exists.
    explicit RecordingService(std::vector<std::string>& log) : _log(log) {}
    void RegisterChannel(const NotificationChannel& c) override {
        // The word bypass is added only when the flag is set, so an expected line without it also
        // checks that the flag is off. The vibration pattern is reduced to its length.
        _log.push_back("channel " + c.Id + " " + c.Name + " " + c.Description + " " +
                       std::to_string(c.Importance) + (c.CanBypassDnd ? " bypass" : "") + " " +
                       std::to_string(c.VibrationPattern.size()) + " " +
                       std::to_string(c.LockScreenVisibility));
    }
    void SendNotification(const Notification& n, const std::string& channelId) override {
        // The quotes around the channel identifier keep an empty one visible, as send ''. The fire
        // time is written in whole seconds since the epoch.
        _log.push_back("send '" + channelId + "' " + n.Title + " / " + n.Text + " @" +
                       std::to_string(std::chrono::system_clock::to_time_t(n.FireTime)));
    }

  private:
    std::vector<std::string>& _log;
};

class PushNotificationsTest : public flowtest::FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // Channels and backend are static and would carry over from an earlier test, so both are
        // set anew before each one.
        PushNotifications::ResetChannels();
        PushNotifications::SetBackend(std::make_unique<RecordingService>(log));
    }
    void TearDown() override {
        PushNotifications::SetBackend(nullptr);
        PushNotifications::ResetChannels();
        FlowFixture::TearDown();
    }
    PushNotifications* AddComponent() {
        return engine::SceneObject::Create("Notifications")->AddComponent<PushNotifications>();
    }
    std::vector<std::string> log;
    // A fixed moment instead of the current time keeps the logged text the same on every run.
    const std::chrono::system_clock::time_point at = std::chrono::system_clock::from_time_t(1800000000);
};

TEST_F(PushNotificationsTest, BothChannelsAreRegisteredInOrderAtEveryStart) {
    const std::vector<std::string> channels = {
        "channel game_default_channel_id Default Channel Generic notifications 3 0 0",
        "channel game_important_channel_id Important Channel Important messages 4 0 0"};
    PushNotifications* first = AddComponent();
    EXPECT_EQ(PushNotifications::Instance(), first);
    // The recording service is already installed, so an empty log shows that creating the
    // component registers nothing by itself.
    EXPECT_TRUE(log.empty());  // registered when it starts, not when created
    Frames(1);
    EXPECT_EQ(log, channels);
    PushNotifications* second = AddComponent();
    // The newest component becomes the instance as soon as it is created, before its start has
    // run.
    EXPECT_EQ(PushNotifications::Instance(), second);
    // Over these two frames only the second component starts. If the first one registered again,
    // or the second did so on each frame, the log would hold more than two rounds.
    Frames(2);
    std::vector<std::string> twice = channels;
    twice.insert(twice.end(), channels.begin(), channels.end());
    EXPECT_EQ(log, twice);
}

TEST_F(PushNotificationsTest, NotificationsGoOutOnTheirChannel) {
    // Before any component started the channels are empty: the notification carries no channel.
    PushNotifications::SendDefaultNotify("Early", "no channel yet", at);
    AddComponent();
    Frames(1);
    // Drops the early send and the two registrations, so that only the sends below are compared.
    log.clear();
    PushNotifications::SendDefaultNotify("Coins", "Your reward waits", at);
    // One hour adds 3600 seconds, hence 1800003600 in the expected line.
    PushNotifications::SendImportantNotify("Quest", "Ends soon", at + std::chrono::hours(1));
    // The static channel has its identifier only after a component has started, so this read must
    // come after the frame above.
    PushNotifications::SendNotify(PushNotifications::notifyImportantChannel, "Direct", "text", at);
    EXPECT_EQ(
        log, (std::vector<std::string>{"send 'game_default_channel_id' Coins / Your reward waits @1800000000",
                                       "send 'game_important_channel_id' Quest / Ends soon @1800003600",
                                       "send 'game_important_channel_id' Direct / text @1800000000"}));
}

TEST_F(PushNotificationsTest, TheDesktopServiceRecordsWhatItIsAsked) {
    // This service is used directly and never installed as the backend, so the static send below
    // goes to the fixture's recording service and leaves no trace here.
    game::DesktopNotifications desktop;
    PushNotifications::SendDefaultNotify("Early", "before start", at);  // to the recording service
    desktop.RegisterChannel({"id", "Name", "About", 3, false, {}, 0});
    desktop.SendNotification({"Title", "Text", at}, "id");
    // An empty channel identifier is accepted and recorded as it is, even though no such channel
    // was registered.
    desktop.SendNotification({"Title 2", "Text", at}, "");
    ASSERT_EQ(desktop.Registered().size(), 1u);
    EXPECT_EQ(desktop.Registered()[0].Name, "Name");
    ASSERT_EQ(desktop.Scheduled().size(), 2u);
    EXPECT_EQ(desktop.Scheduled()[0].channelId, "id");
    EXPECT_EQ(desktop.Scheduled()[1].notification.Title, "Title 2");
    EXPECT_EQ(desktop.Scheduled()[1].channelId, "");
    // The three calls made on the desktop object do not appear in this log.
    EXPECT_EQ(log, std::vector<std::string>{"send '' Early / before start @1800000000"});
}

}  // namespace
