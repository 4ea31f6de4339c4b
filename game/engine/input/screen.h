#pragma once
// Screen: the size of the drawing surface in pixels.
namespace engine {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static void SetResolution(int w, int h) { width_ = w; height_ = h; }

 private:
  static inline int width_ = 1024;
  static inline int height_ = 768;
};

}  // namespace engine
