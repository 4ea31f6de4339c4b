#pragma once
// What the screen's picture is drawn into, as the platform's window sets it up for the renderer:
// the framebuffer that stands for the screen (0: the window system's own surface) and its samples
// per pixel (0: not multisampled; cameras whose picture goes through a texture first draw it
// with as many). One for the process, like the GL context it names a framebuffer of.
namespace engine {

struct ScreenSurface {
  static inline unsigned framebuffer = 0;
  static inline int samples = 0;
};

}  // namespace engine
