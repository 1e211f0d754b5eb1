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
