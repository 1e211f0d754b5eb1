// OffscreenContext: a hidden window with a real GL context for the tests that look at frames.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/render/RenderSystem.h"

namespace testsupport {

// A hidden SDL window with a GL 3.3 core or GLES 3.0 context (SDL's offscreen driver when there is no
// display). Throws when no context can be made.
class OffscreenContext {
  public:
    OffscreenContext(bool gles, int width, int height) {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        _window = SDL_CreateWindow("render test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!_window) throw std::runtime_error(SDL_GetError());
        _context = SDL_GL_CreateContext(_window);
        if (!_context) {
            SDL_DestroyWindow(_window);
            throw std::runtime_error(SDL_GetError());
        }
        SDL_GL_MakeCurrent(_window, _context);
    }
    ~OffscreenContext() {
        SDL_GL_DeleteContext(_context);
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* Window() const { return _window; }
    // A GL renderer drawing into this context at its window's drawable size.
    std::unique_ptr<engine::RenderSystem> Renderer(bool gles) const {
        SDL_Window* w = _window;
        return engine::RenderSystem::CreateGl(gles, [w] {
            engine::Vector2Int s;
            SDL_GL_GetDrawableSize(w, &s.x, &s.y);
            return s;
        });
    }

  private:
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
};

}  // namespace testsupport
