#pragma once
// Text for the GUI: DejaVu Sans rasterised by stb_truetype into one alpha atlas per pixel size,
// covering Latin-1. Measuring works without a GL context and without the atlas, which is
// rasterised the first time something lays out glyphs or reads it; the GL side uploads `atlas`.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rect.h"

namespace engine {

struct GlyphQuad {
  Rect screen;  // pixels, top-left origin, relative to the pen origin given to Layout
  float u0, v0, u1, v1;  // atlas coordinates, v down the atlas rows
};

class Font {
 public:
  // The font at a pixel size, made on first use. Null (with a logged error) when the font file
  // cannot be read.
  static Font* Get(int pixelSize);
  static const std::string& FontPath();

  int pixelSize() const { return size_; }
  float ascent() const { return ascent_; }
  float lineHeight() const { return lineHeight_; }
  int atlasWidth() const {
    Bake();
    return atlasW_;
  }
  int atlasHeight() const {
    Bake();
    return atlasH_;
  }
  const std::vector<uint8_t>& atlas() const {  // top row first
    Bake();
    return atlas_;
  }

  float Advance(uint32_t codepoint) const;
  // Lines of `text` broken at newlines, and at spaces when `wrapWidth` > 0.
  std::vector<std::string> BreakLines(std::string_view text, float wrapWidth) const;
  float LineWidth(std::string_view line) const;
  // Pixels covered by the glyph boxes of one line: what drawing it costs.
  size_t InkPixels(std::string_view line) const;
  // Glyph quads of one line with its pen at (x, baselineY).
  void Layout(std::string_view line, float x, float baselineY, std::vector<GlyphQuad>& out) const;

 private:
  struct Glyph {
    uint16_t x0, y0, x1, y1;  // in the atlas, once baked
    uint16_t width, height;   // of the glyph's box
    float xoff, yoff, advance;
  };
  static constexpr uint32_t kFirst = 32, kCount = 224;  // U+0020 .. U+00FF

  const Glyph& GlyphOf(uint32_t codepoint) const;
  bool Measure(const std::vector<uint8_t>& ttf, int size);
  void Bake() const {
    std::call_once(baked_, [this] { BakeAtlas(); });
  }
  void BakeAtlas() const;

  const std::vector<uint8_t>* ttf_ = nullptr;  // the font file, kept for as long as the program runs
  int size_ = 0;
  float ascent_ = 0, lineHeight_ = 0;
  mutable std::once_flag baked_;
  mutable int atlasW_ = 0, atlasH_ = 0;
  mutable std::vector<uint8_t> atlas_;
  mutable Glyph glyphs_[kCount] = {};
};

// Decodes one UTF-8 code point at `i`, advancing it; bad bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace engine
