#pragma once
// Screen: the size of the current engine's drawing surface in pixels.
#include "engine/core/engine_context.h"

namespace engine {

class Screen {
 public:
  static int width() { return EngineContext::Peek<Size>().width; }
  static int height() { return EngineContext::Peek<Size>().height; }
  static void SetResolution(int w, int h) {
    Size& s = EngineContext::Current<Size>();
    s.width = w;
    s.height = h;
  }

 private:
  struct Size {
    int width = 1024;
    int height = 768;
  };
};

}  // namespace engine
