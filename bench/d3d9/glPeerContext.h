// The OpenGL peer's own hidden window and core 3.3 context, made the way the layer makes its own,
// so that both sides of a round pay for the same kind of surface.
#pragma once

#include <SDL.h>

class GlPeerContext {
public:
  // `attributes` sets what the caller's window needs beyond the core profile (buffers, sizes).
  bool open(int width, int height, void (*attributes)() = nullptr)
  {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    if (attributes)
      attributes();
    window_ = SDL_CreateWindow("gl", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    return context_ != nullptr;
  }

  ~GlPeerContext()
  {
    if (context_)
      SDL_GL_DeleteContext(context_);
    if (window_)
      SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void enter() { SDL_GL_MakeCurrent(window_, context_); }
  SDL_Window *window() const { return window_; }

private:
  SDL_Window *window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};
