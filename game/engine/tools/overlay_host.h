#pragma once
// The window the tools' overlay draws into, as the platform's window gives it.
struct SDL_Window;

namespace engine {

class OverlayHost {
 public:
  virtual SDL_Window* sdlWindow() const = 0;
  virtual void* glContext() const = 0;

 protected:
  ~OverlayHost() = default;
};

}  // namespace engine
