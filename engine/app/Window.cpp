/*
 * Opens an SDL window with a GL context and owns both until destruction. Create starts the video
 * subsystem if it is not yet running, falls back to the offscreen driver, sets the context
 * attributes, then makes window and context in that order; if one of these cannot be had it
 * throws, and the half-built Window cleans up after itself. Event polling only records a quit
 * request, so the caller decides when to stop. The version text and the web address checks are
 * static and need no window.
 */
#include "engine/app/Window.h"

#include <epoxy/gl.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/Log.h"

#ifndef SS_VERSION
#define SS_VERSION "0.1.0"
#endif

namespace engine {

namespace {

// A variable that is set but empty counts as no display.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, so a plain char goes through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Must run before the window is created, since SDL uses these attributes to choose its pixel
// format. The reset drops whatever an earlier caller left set.
void SetContextAttributes(bool gles) {
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
    // Held by the unique_ptr from the start, so a throw further down runs the destructor on
    // whatever has been made so far.
    std::unique_ptr<Window> w(new Window());
#ifdef __EMSCRIPTEN__
    // A browser's WebGL 2 is OpenGL ES 3.0, whatever was asked.
    const bool gles = true;
#else
    const bool gles = options.gles;
#endif
    w->_gles = gles;

    // Video already started elsewhere is used as it is and is left running: _ownsVideo stays
    // false, so the destructor does not quit it.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* forced = std::getenv("SDL_VIDEODRIVER");
        if ((!forced || !*forced) && !HasDisplay()) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            SS_LOG_INFO("No display found: using SDL's offscreen video driver");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            // Copied now because a later failing SDL call replaces the message.
            std::string first = SDL_GetError();
            SS_LOG_WARN("Video driver failed ({}); trying SDL's offscreen video driver", first);
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                throw std::runtime_error(std::string("Cannot start video: ") + SDL_GetError());
        }
        w->_ownsVideo = true;
    }
    if (const char* d = SDL_GetCurrentVideoDriver()) w->_videoDriver = d;
    if (w->_videoDriver == "offscreen") SS_LOG_INFO("Rendering with SDL's offscreen video driver");

    SetContextAttributes(gles);
    // On a scaled display the high-DPI flag lets the framebuffer have more pixels than the window
    // has units, hence the separate Size and DrawableSize.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    int width = options.width > 0 ? options.width : 540;
    int height = options.height > 0 ? options.height : 960;
    w->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, flags);
    if (!w->_window) throw std::runtime_error(std::string("Cannot open the window: ") + SDL_GetError());
    w->_context = SDL_GL_CreateContext(w->_window);
    if (!w->_context) {
        throw std::runtime_error(std::string("Cannot create an ") +
                                 (gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                                 " context: " + SDL_GetError());
    }
    SDL_GL_MakeCurrent(w->_window, w->_context);
    w->SetVSync(options.vsync);
    const GLubyte* version = glGetString(GL_VERSION);
    const GLubyte* renderer = glGetString(GL_RENDERER);
    w->_glVersion = version ? reinterpret_cast<const char*>(version) : "unknown";
    SS_LOG_INFO("GL context: {} ({}), video driver {}", w->_glVersion,
                renderer ? reinterpret_cast<const char*>(renderer) : "unknown", w->_videoDriver);
    return w;
}

// Reverse order of creation: the context needs its window and the window needs the video
// subsystem. The null checks cover a Create that threw midway.
Window::~Window() {
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::PollEvents(const std::function<void(const SDL_Event&)>& onEvent) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) _quitRequested = true;
        if (onEvent) onEvent(e);
    }
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(_window);
}

Vector2Int Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

Vector2Int Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        SS_LOG_WARN("Cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
}

bool Window::IsFullscreen() const {
    // The desktop flag includes the bit of SDL_WINDOW_FULLSCREEN, so either kind of fullscreen
    // gives true.
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(_window, title.c_str());
}

void Window::SetVSync(bool on) {
    // Adaptive sync first where the driver has it; failing to set it is harmless.
    if (on) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
}

bool Window::IsWebAddress(const std::string& url) {
    std::string l = Lower(url);
    size_t prefix = l.rfind("https://", 0) == 0 ? 8 : l.rfind("http://", 0) == 0 ? 7 : 0;
    if (prefix == 0 || url.size() <= prefix) return false;
    char first = url[prefix];
    if (first == '/' || first == '?' || first == '#' || first == '@')
        return false;  // an address needs a host
    // Read as unsigned, the bytes of non-ASCII UTF-8 characters are 0x80 or more and pass the
    // comparison.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters reach the shell
    return true;
}

bool Window::OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        SS_LOG_WARN("Refused to open \"{}\": only http and https addresses are opened", url);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        SS_LOG_WARN("Cannot open \"{}\": {}", url, SDL_GetError());
        return false;
    }
    SS_LOG_INFO("Opened {}", url);
    return true;
}

namespace {
std::string& Version() {
    static std::string v = SS_VERSION;
    return v;
}
}  // namespace

std::string Window::VersionText() {
    return Version();
}

void Window::SetVersionText(std::string version) {
    // An empty text keeps the current version, at first SS_VERSION.
    if (!version.empty()) Version() = std::move(version);
}

}  // namespace engine
