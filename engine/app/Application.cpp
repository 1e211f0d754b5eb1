#include "engine/app/Application.h"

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

void Application::ResetForTests() {
    s_targetFrameRate = -1;
    s_quitRequested = false;
    Opener() = nullptr;
}

}  // namespace engine
