#include "engine/app/Application.h"

#include <vector>

#include "engine/app/Window.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}
}  // namespace

bool Application::IsWebAddress(const std::string& url) {
    return Window::IsWebAddress(url);
}

bool Application::OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        SS_LOG_WARN("refusing to open '{}': only http and https addresses are opened", url);
        return false;
    }
    if (Opener()) return Opener()(url);
    if (s_headless) {
        SS_LOG_INFO("headless run: would open {}", url);
        return true;
    }
    return Window::OpenURL(url);
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    Opener() = std::move(opener);
}

const std::string& Application::Version() {
    return s_version;
}

namespace {
struct StartupHooks {
    std::vector<std::function<void()>> hooks;
    bool ran = false;
};
StartupHooks& Startup() {
    static StartupHooks s;
    return s;
}
}  // namespace

void Application::AddStartupHook(std::function<void()> hook) {
    if (!hook) return;
    if (Startup().ran) {
        hook();
        return;
    }
    Startup().hooks.push_back(std::move(hook));
}

void Application::RunStartupHooks() {
    StartupHooks& s = Startup();
    if (s.ran) return;
    s.ran = true;
    // A hook may add another: it runs at once (ran is already set).
    std::vector<std::function<void()>> hooks;
    hooks.swap(s.hooks);
    for (auto& h : hooks) h();
}

bool Application::StartupHooksRan() {
    return Startup().ran;
}

void Application::ResetForTests() {
    s_targetFrameRate = -1;
    s_quitRequested = false;
    Opener() = nullptr;
    Startup().hooks.clear();
    Startup().ran = false;
}

}  // namespace engine
