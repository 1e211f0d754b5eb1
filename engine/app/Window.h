// Window: the SDL window with its GL context (OpenGL 3.3 core or OpenGL ES 3.0), events, the
// buffer swap and the small application services that go with a window.
//
// Index
//   WindowOptions           size (540 x 960 portrait by default), resizable, fullscreen, GLES, vsync
//   Window::Create          opens the window and the context; falls back to SDL's offscreen driver
//   Window::PollEvents      hands every pending SDL_Event to a callback; records quit requests
//   Window::SwapBuffers     presents the frame
//   Window::Size / DrawableSize   window size in screen units / in pixels
//   Window::SetFullscreen, SetTitle, IsGles, VideoDriver, GlVersionText
//   Window::OpenURL         opens an http(s) address in the system browser; other schemes are refused
//   Window::VersionText     the application's version text (SetVersionText at start-up)
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

struct WindowOptions {
    std::string title = "Suction Strike";
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool fullscreen = false;
    bool gles = false;  // OpenGL ES 3.0 instead of OpenGL 3.3 core
    bool vsync = true;
    bool hidden = false;  // for tests and screenshot runs under a real display
};

class Window {
  public:
    // Opens the window and makes its GL context current. Throws std::runtime_error with SDL's
    // message when no window or context can be had. Only one window exists at a time.
    static std::unique_ptr<Window> Create(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Calls `onEvent` for every pending event. SDL_QUIT sets QuitRequested().
    void PollEvents(const std::function<void(const SDL_Event&)>& onEvent = {});
    void SwapBuffers();

    Vector2Int Size() const;          // screen units
    Vector2Int DrawableSize() const;  // pixels of the GL framebuffer

    void SetFullscreen(bool on);
    bool IsFullscreen() const;
    void SetTitle(const std::string& title);
    void SetVSync(bool on);

    bool QuitRequested() const { return _quitRequested; }
    void RequestQuit() { _quitRequested = true; }

    bool IsGles() const { return _gles; }
    const std::string& VideoDriver() const { return _videoDriver; }
    const std::string& GlVersionText() const { return _glVersion; }
    SDL_Window* Native() const { return _window; }
    SDL_GLContext Context() const { return _context; }

    // Opens an http:// or https:// address in the system browser. Any other scheme (file:, javascript:,
    // custom handlers...) is refused with a log line, since addresses may come from data files.
    // Returns true when the request was handed to the system.
    static bool OpenURL(const std::string& url);
    // True for the addresses OpenURL accepts.
    static bool IsWebAddress(const std::string& url);
    // The application's version text, e.g. "0.1.0" (the app sets it from its build).
    static std::string VersionText();
    static void SetVersionText(std::string version);

  private:
    Window() = default;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    bool _gles = false;
    bool _quitRequested = false;
    bool _ownsVideo = false;
    std::string _videoDriver;
    std::string _glVersion;
};

}  // namespace engine
