#pragma once
// The platform window: SDL2 with an OpenGL 3.3 core context through libepoxy. Offscreen, the
// same context comes from SDL's offscreen video driver (Mesa), with a hidden surface to draw on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_source.h"
#include "engine/platform/desktop_input.h"
#include "engine/tools/overlay_host.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowConfig {
  std::string title = "Tiltway";
  int width = 1024, height = 768;
  bool offscreen = false;
  bool fullscreen = false;
  int samples = 0;  // multisampling of the back buffer: 0 or 1 off, else 2 to 16
};

class Window : public InputSource, public OverlayHost {
 public:
  // Null with the reason in `error` when no window or GL context can be made.
  static std::unique_ptr<Window> Open(const WindowConfig& config, std::string& error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Reads the window's events; false once the window was closed. The input they carry waits
  // for Poll.
  bool PumpEvents();
  void Poll(std::vector<InputEvent>& out) override;
  void Present();
  void ToggleFullscreen();
  // Multisampling from now on: 0 or 1 off, else 2 to 16 samples per pixel.
  void SetSamples(int samples);

  // Sees each event before the game does; an event it returns true for goes no further (the
  // tools' keys, an overlay that has the pointer or keyboard).
  std::function<bool(const OverlayEvent&)> eventFilter;
  SDL_Window* sdlWindow() const { return window_; }

  bool StartOverlay() override;
  void StopOverlay(bool contextLive) override;
  void NewOverlayFrame() override;
  void DrawOverlay() override;
  void FeedOverlay(const OverlayEvent& event) override;

  int width() const { return width_; }   // drawable pixels
  int height() const { return height_; }
  bool offscreen() const { return offscreen_; }

  // The back buffer as opaque RGBA, top row first.
  std::vector<uint8_t> ReadPixels() const;
  // False with the reason in `why` (the folder or file that could not be made, and the system's word).
  static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                       std::string* why = nullptr);

 private:
  Window() = default;
  void UpdateSize();
  // Lays the game out for width_ × height_; `windowWidth` is the same width in window units.
  void ApplySize(int windowWidth);
  void MakeMultisampledBuffer(int samples);
  // Copies the multisampled picture, if there is one, into the surface's back buffer.
  void Resolve() const;
  static OverlayEvent OverlayEventOf(const SDL_Event& e);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool offscreen_ = false;
  bool fullscreen_ = false;
  int width_ = 0, height_ = 0;
  unsigned long x11Window_ = 0;  // the X window, when SDL draws on an X server
  int samples_ = 0;  // of the window's own framebuffer; 0 when it draws straight to the surface
  int msaaWidth_ = 0, msaaHeight_ = 0;
  unsigned msaaFbo_ = 0, msaaBuffers_[2] = {0, 0};
  DesktopInput input_;
  std::vector<InputEvent> pending_;
  std::vector<void*> controllers_;
};

}  // namespace engine
