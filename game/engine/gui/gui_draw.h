#pragma once
// What the GUI's repaint pass asks a renderer to draw, in order, in GUI pixels (top-left origin).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/font.h"
#include "engine/gui/gui_skin.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace engine {

struct GuiDrawCommand {
  enum class Kind { Background, Text, Image };
  Kind kind = Kind::Background;
  Rect screen;           // absolute
  Rect clip;             // absolute; drawing outside it is cut
  Color color = Color::white();
  int depth = 0;         // lower depth draws later (on top)
  const GuiStyle* style = nullptr;   // Background
  GuiLook look = GuiLook::Normal;    // Background
  const Font* font = nullptr;        // Text
  std::vector<GlyphQuad> glyphs;     // Text, absolute
  const void* image = nullptr;       // Image: the renderer's texture object
  Rect uv{0, 0, 1, 1};               // Image
};

class GuiPainter {
 public:
  virtual ~GuiPainter() = default;
  // Called once at the end of the repaint pass with the frame's commands, sorted for drawing.
  virtual void Paint(const std::vector<GuiDrawCommand>& commands) = 0;
};

}  // namespace engine
