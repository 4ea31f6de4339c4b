/*
 * Turns a sorted list of GUI commands into batched canvas draws. Paint looks up the texture of a
 * background or text command in one of two caches, which fill on first use, and appends the quads
 * to scratch_. That buffer is sent when the shading, texture or clip has to change, and once more
 * at the end. Preload sends skins down the same path with invisible commands, so the caches hold
 * their textures before the skins are shown.
 */
#include "engine/gui/gui_canvas_painter.h"

#include <algorithm>

#include "engine/gui/font.h"

namespace engine {

namespace {

// Two styles bake the same background for a look.
bool SameLook(const GuiStyle& a, const GuiStyle& b, int look) {
  const GuiStateLook& x = a.looks[look];
  const GuiStateLook& y = b.looks[look];
  // Text colour, font size and padding are left out because BakeBackground does not read them;
  // styles that differ just there share a texture.
  return a.cornerRadius == b.cornerRadius && a.borderWidth == b.borderWidth && x.fill == y.fill &&
         x.border == y.border;
}

}  // namespace

// The reference points into baked_ and holds until the next bake, since push_back may move the
// entries.
const GuiCanvasPainter::Baked& GuiCanvasPainter::BakedFor(const GuiStyle& style, GuiLook look) {
  const int l = static_cast<int>(look);
  for (const Baked& b : baked_)
    if (b.look == l && SameLook(b.style, style, l)) return b;
  int side = 0;
  std::vector<Color32> px = style.BakeBackground(look, side);
  // Baked top row first; pictures keep the bottom row first.
  std::vector<Color32> flipped(px.size());
  for (int y = 0; y < side; ++y)
    std::copy_n(px.begin() + y * side, side, flipped.begin() + (side - 1 - y) * side);
  // The entry keeps a copy of the style, so a style whose fill or border is edited later stops
  // matching and gets a texture of its own.
  baked_.push_back({style, l, side, canvas_.MakePicture(side, side, std::move(flipped), false)});
  return baked_.back();
}

// Fonts are told apart by address, not by content. As with BakedFor, the reference holds until the
// next font is added.
const GuiCanvasPainter::FontPicture& GuiCanvasPainter::PictureOf(const Font& f) {
  for (const FontPicture& p : fonts_)
    if (p.font == &f) return p;
  std::vector<Color32> px(static_cast<size_t>(f.atlasWidth()) * f.atlasHeight());
  // Writes the rows upside down and puts each atlas byte into the alpha of a white pixel, so the
  // command's colour alone decides the colour of the text.
  for (int y = 0; y < f.atlasHeight(); ++y)
    for (int x = 0; x < f.atlasWidth(); ++x)
      px[static_cast<size_t>((f.atlasHeight() - 1 - y) * f.atlasWidth() + x)] =
          Color32(255, 255, 255, f.atlas()[static_cast<size_t>(y * f.atlasWidth() + x)]);
  fonts_.push_back({&f, canvas_.MakePicture(f.atlasWidth(), f.atlasHeight(), std::move(px), true)});
  return fonts_.back();
}

void GuiCanvasPainter::Paint(const std::vector<GuiDrawCommand>& commands) {
  if (commands.empty() || !canvas_.Begin()) return;
  const Vector2 size = canvas_.ScreenSize();
  const float W = size.x, H = size.y;

  using Shading = GuiCanvas::Shading;
  bool shaded = false;
  Shading currentShading = Shading::Plain;
  unsigned currentTexture = 0;
  // A negative size stands for "no clip set yet", so the first command sets the scissor.
  Rect currentClip(-1, -1, -1, -1);
  scratch_.clear();
  // Waiting quads belong to the state that is set now, so they must be drawn before any of it
  // changes.
  auto flush = [&] {
    if (!scratch_.empty()) canvas_.Draw(scratch_);
    scratch_.clear();
  };
  auto use = [&](Shading shading, unsigned tex, const Rect& clip) {
    if (shaded && shading == currentShading && tex == currentTexture && clip == currentClip)
      return true;
    flush();
    if (!shaded || shading != currentShading) {
      // On failure the switch below skips the command, and Paint goes on with the next one.
      if (!canvas_.Use(shading)) return false;
      shaded = true;
      currentShading = shading;
      currentTexture = 0;  // the shading's own texture is bound now
    }
    if (tex != currentTexture) {
      canvas_.BindTexture(tex);
      currentTexture = tex;
    }
    if (!(clip == currentClip)) {
      currentClip = clip;
      float x0 = std::max(0.0f, clip.x), y0 = std::max(0.0f, clip.y);
      float x1 = std::min(W, clip.xMax()), y1 = std::min(H, clip.yMax());
      bool whole = x0 <= 0 && y0 <= 0 && x1 >= W && y1 >= H;
      // The scissor counts y from the bottom edge, the clip from the top: with H = 600, a clip
      // from y 100 to 150 gives y 450 and height 50. A clip that covers the screen turns the
      // scissor off.
      canvas_.SetScissor(!whole, static_cast<int>(x0), static_cast<int>(H - y1),
                         static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    }
    return true;
  };

  for (const GuiDrawCommand& c : commands) {
    switch (c.kind) {
      case GuiDrawCommand::Kind::Background: {
        const Baked& bake = BakedFor(*c.style, c.look);
        if (!use(Shading::Plain, canvas_.TextureName(bake.picture.handle), c.clip)) break;
        // Nine slices: corners keep their size, edges and centre stretch.
        const Rect& r = c.screen;
        float b = static_cast<float>(c.style->sliceBorder());
        // A rect narrower than two borders shows the outer part of its corners instead of
        // overlapping them. With b = 8 and side = 18, a width of 10 gives bx = 5 and u stops at 0,
        // 5/18, 13/18 and 1; the middle column has no width.
        float bx = std::min(b, r.width * 0.5f), by = std::min(b, r.height * 0.5f);
        float xs[4] = {r.x, r.x + bx, r.xMax() - bx, r.xMax()};
        float ys[4] = {r.y, r.y + by, r.yMax() - by, r.yMax()};
        float ub = b / static_cast<float>(bake.side);
        float us[4] = {0, bx / b * ub, 1 - bx / b * ub, 1};
        // v falls from 1 to 0 down the rect because the baked picture is stored bottom row first.
        float vs[4] = {1, 1 - by / b * ub, by / b * ub, 0};
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i)
            GuiCanvas::AddQuad(scratch_, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j],
                               us[i + 1], vs[j + 1], c.color);
        break;
      }
      case GuiDrawCommand::Kind::Text: {
        const FontPicture& fp = PictureOf(*c.font);
        if (!use(Shading::Text, canvas_.TextureName(fp.picture.handle), c.clip)) break;
        // Glyph v counts from the top of the atlas, and PictureOf turned the atlas over, hence 1 -
        // v.
        for (const GlyphQuad& g : c.glyphs)
          GuiCanvas::AddQuad(scratch_, g.screen.x, g.screen.y, g.screen.xMax(), g.screen.yMax(),
                             g.u0, 1 - g.v0, g.u1, 1 - g.v1, c.color);
        break;
      }
      case GuiDrawCommand::Kind::Image: {
        if (!use(Shading::Plain, canvas_.TextureName(c.image), c.clip)) break;
        const Rect& r = c.screen;
        GuiCanvas::AddQuad(scratch_, r.x, r.y, r.xMax(), r.yMax(), c.uv.x, c.uv.yMax(), c.uv.xMax(),
                           c.uv.y, c.color);
        break;
      }
    }
  }
  // The last batch has had no state change to push it out.
  flush();
  canvas_.SetScissor(false, 0, 0, 0, 0);
}

void GuiCanvasPainter::Preload(const std::vector<std::shared_ptr<Asset>>& assets) {
  std::vector<GuiDrawCommand> gui;
  const Vector2 size = canvas_.ScreenSize();
  const Rect screen(0, 0, size.x, size.y);
  for (const std::shared_ptr<Asset>& a : assets) {
    const auto* s = dynamic_cast<const GuiSkin*>(a.get());
    if (!s) continue;
    for (const GuiStyle* st : {&s->box, &s->button, &s->label}) {
      // The look stays Normal, so hover and active backgrounds are baked when they are first
      // painted.
      GuiDrawCommand c;
      c.clip = screen;
      c.style = st;
      c.color = Color(1, 1, 1, 0);
      gui.push_back(c);
      if (const Font* f = Font::Get(st->fontSize)) {
        c.kind = GuiDrawCommand::Kind::Text;
        c.font = f;
        // One empty glyph is enough to make Paint issue a draw with the text shading and this
        // font's atlas.
        c.glyphs = {GlyphQuad{Rect(0, 0, 0, 0), 0, 0, 0, 0}};
        gui.push_back(c);
      }
    }
  }
  Paint(gui);
}

}  // namespace engine
