#pragma once
// Paints the repaint pass's commands onto a canvas: backgrounds as nine slices of a texture baked
// once per style and look, text from one atlas texture per font, images as they are. Commands in
// a row that share a shading, texture and clip go down as one draw.
#include <memory>
#include <vector>

#include "engine/gui/gui_canvas.h"
#include "engine/gui/gui_draw.h"
#include "engine/gui/gui_skin.h"
#include "engine/io/asset.h"

namespace engine {

class GuiCanvasPainter : public GuiPainter {
 public:
  explicit GuiCanvasPainter(GuiCanvas& canvas) : canvas_(canvas) {}

  void Paint(const std::vector<GuiDrawCommand>& commands) override;
  // Bakes and draws, at no size, the backgrounds and text of every skin among a coming scene's
  // assets, so the first frame that shows them meets their textures and states made.
  void Preload(const std::vector<std::shared_ptr<Asset>>& assets);

 private:
  struct Baked {
    GuiStyle style;
    int look;
    int side;
    GuiCanvas::Picture picture;
  };
  struct FontPicture {
    const Font* font;
    GuiCanvas::Picture picture;
  };
  const Baked& BakedFor(const GuiStyle& style, GuiLook look);
  const FontPicture& PictureOf(const Font& font);

  GuiCanvas& canvas_;
  std::vector<float> scratch_;
  std::vector<Baked> baked_;
  std::vector<FontPicture> fonts_;
};

}  // namespace engine
