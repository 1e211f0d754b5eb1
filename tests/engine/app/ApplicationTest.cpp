#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/app/Window.h"

using engine::Application;

TEST(Application, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.org/terms", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/x?y=1#z", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.org", false},
        {"https://example.org/\n--flag", false},
        {"ftp://example.org", false},
        {"", false},
    };
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    for (const Case& c : cases) {
        EXPECT_EQ(Application::IsWebAddress(c.url), c.accepted) << c.url;
        EXPECT_EQ(Application::OpenURL(c.url), c.accepted) << c.url;
    }
    EXPECT_EQ(opened.size(), 3u) << "refused addresses never reach the system";
    Application::ResetForTests();
}

// The frame loop the app runs on: frames until one says stop (a frame that stops is not counted
// as run), then the finish step once, whose value is the run's status. Unpaced, or paced with no
// frame rate set, it never waits.
TEST(Application, FrameLoopRunsFramesUntilOneStopsThenFinishesOnce) {
    for (bool paced : {false, true}) {
        int frames = 0, finishes = 0;
        const int status = Application::RunFrameLoop([&] { return ++frames < 5; },
                                                     [&] {
                                                         ++finishes;
                                                         EXPECT_EQ(frames, 5)
                                                             << "finish comes after the last frame";
                                                         return 7;
                                                     },
                                                     paced);
        EXPECT_EQ(status, 7);
        EXPECT_EQ(frames, 5);
        EXPECT_EQ(finishes, 1);
    }
    // A loop whose first frame stops still finishes.
    int finishes = 0;
    EXPECT_EQ(Application::RunFrameLoop([] { return false; }, [&] { return ++finishes; }, true), 1);
    Application::ResetForTests();
}
