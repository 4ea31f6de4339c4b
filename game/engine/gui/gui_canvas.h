#pragma once
// What the GUI paints with: the renderer's side of the screen, declared here so that the GUI
// needs nothing of the renderer but these few calls. Vertices are x, y, z, u, v, r, g, b, a per
// corner in GUI pixels (top-left origin), two triangles a quad.
#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/color32.h"
#include "engine/math/vector2.h"

namespace engine {

class GuiCanvas {
 public:
  enum class Shading {
    Plain,  // the bound texture tinted by the vertex colour
    Text,   // a font atlas: its alpha tinted by the vertex colour
  };
  // A picture made of the GUI's own pixels. `handle` is drawn like a GuiImage's and stays valid
  // while `owner` lives.
  struct Picture {
    std::shared_ptr<const void> owner;
    const void* handle = nullptr;
  };

  virtual ~GuiCanvas() = default;
  // Pixels bottom row first; `sharp` samples the nearest texel (text) instead of blending.
  virtual Picture MakePicture(int width, int height, std::vector<Color32> pixels, bool sharp) = 0;
  // Screen pixels.
  virtual Vector2 ScreenSize() const = 0;
  // Aims drawing at the screen; false when nothing can be drawn now.
  virtual bool Begin() = 0;
  // False when the shading's program cannot be used: draw nothing with it.
  virtual bool Use(Shading shading) = 0;
  // The device's name of a picture (any GuiImage handle, or a Picture's), uploading it when new
  // or changed; a white texel for null.
  virtual unsigned TextureName(const void* handle) = 0;
  // Binds a texture where the shading in use samples its picture.
  virtual void BindTexture(unsigned name) = 0;
  // Device pixels from the bottom-left corner.
  virtual void SetScissor(bool on, int x, int y, int width, int height) = 0;
  virtual void Draw(const std::vector<float>& vertices) = 0;

  // Appends the two triangles of a quad from (x0, y0) to (x1, y1).
  static void AddQuad(std::vector<float>& v, float x0, float y0, float x1, float y1, float u0,
                      float v0, float u1, float v1, const Color& c) {
    const float q[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                           {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    for (const auto& p : q) {
      const float vert[9] = {p[0], p[1], 0, p[2], p[3], c.r, c.g, c.b, c.a};
      v.insert(v.end(), vert, vert + 9);
    }
  }
};

}  // namespace engine
