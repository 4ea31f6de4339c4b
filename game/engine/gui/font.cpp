/*
 * Loads one font file, measures its glyphs at a requested pixel size, and turns UTF-8 lines into
 * widths, line breaks and textured quads. Get keeps one Font per size and runs Measure before
 * handing it out, so widths, breaking and pixel counts need no atlas. Layout is the step that
 * bakes, because its quads need atlas places. Every text path decodes with NextCodepoint and looks
 * glyphs up with GlyphOf, so measured and drawn widths agree.
 */
#include "engine/gui/font.h"

#include <fstream>
#include <map>
#include <memory>

#include "engine/core/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

// Needs i < s.size(), since the first byte is read unchecked. The index moves past at least that
// byte, so loops over a string end even on bad input.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = byte(i++);
  if (c < 0x80) return c;
  // The lead byte tells how many continuation bytes follow; 0x80 to 0xBF cannot start a sequence
  // and gives -1.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // The mask keeps the lead byte's payload bits. For C3 A9, extra is 1, the mask is 0x1F and cp
  // starts as 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // A byte that does not continue the sequence is left unread, so the next call decodes it as a
    // character of its own.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

const std::string& Font::FontPath() {
  static const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return path;
}

// The font bytes are shared by all sizes and stay put once read, because each Font keeps a pointer
// to them. A returned Font stays valid as well, since nothing is erased from the map.
Font* Font::Get(int pixelSize) {
  static std::map<int, std::unique_ptr<Font>> fonts;
  static std::vector<uint8_t> ttf;
  static bool failed = false;
  if (auto it = fonts.find(pixelSize); it != fonts.end()) return it->second.get();
  // A failure is remembered, so the file is not retried and the error is logged once. Sizes made
  // earlier are still returned, as the lookup comes first.
  if (failed) return nullptr;
  if (ttf.empty()) {
    // In one read: a character at a time costs more than measuring every glyph.
    std::ifstream in(FontPath(), std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size > 0) {
      ttf.resize(static_cast<size_t>(size));
      in.seekg(0);
      // A short read empties the buffer, so that half a file is treated like an unreadable one.
      if (!in.read(reinterpret_cast<char*>(ttf.data()), size)) ttf.clear();
    }
    if (ttf.empty()) {
      failed = true;
      Log::Error("GUI text: cannot read " + FontPath() + " (package fonts-dejavu-core)");
      return nullptr;
    }
  }
  auto font = std::make_unique<Font>();
  if (!font->Measure(ttf, pixelSize)) {
    failed = true;
    Log::Error("GUI text: cannot rasterise " + FontPath());
    return nullptr;
  }
  return fonts.emplace(pixelSize, std::move(font)).first->second.get();
}

// The metrics of every glyph, as the atlas bake works them out, without rasterising any.
bool Font::Measure(const std::vector<uint8_t>& ttf, int size) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return false;
  // The parsed info is local to this call; BakeAtlas starts again from the raw bytes through this
  // pointer.
  ttf_ = &ttf;
  size_ = size;
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  ascent_ = asc * scale;
  // The descent is negative below the baseline, so subtracting it adds its depth to the line
  // height.
  lineHeight_ = (asc - desc + gap) * scale;
  for (uint32_t i = 0; i < kCount; ++i) {
    const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(kFirst + i));
    int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphHMetrics(&info, g, &advance, &lsb);
    stbtt_GetGlyphBitmapBox(&info, g, scale, scale, &x0, &y0, &x1, &y1);
    Glyph& glyph = glyphs_[i];
    glyph.width = static_cast<uint16_t>(x1 - x0);
    glyph.height = static_cast<uint16_t>(y1 - y0);
    glyph.xoff = static_cast<float>(x0);
    glyph.yoff = static_cast<float>(y0);
    glyph.advance = scale * static_cast<float>(advance);
  }
  return true;
}

void Font::BakeAtlas() const {
  // Grows the atlas until every glyph fits; the metrics were read already, the places are new.
  for (atlasW_ = 256; atlasW_ <= 4096; atlasW_ *= 2) {
    atlasH_ = atlasW_;
    atlas_.assign(static_cast<size_t>(atlasW_ * atlasH_), 0);
    std::vector<stbtt_bakedchar> baked(kCount);
    // A positive result is the first unused row. Zero or less means that not all glyphs fitted,
    // and the next larger square is tried.
    int r = stbtt_BakeFontBitmap(ttf_->data(), 0, static_cast<float>(size_), atlas_.data(), atlasW_, atlasH_,
                                 static_cast<int>(kFirst), static_cast<int>(kCount), baked.data());
    if (r > 0) {
      // Rows past the last used one are dropped.
      atlasH_ = std::min(atlasH_, r + 1);
      atlas_.resize(static_cast<size_t>(atlasW_ * atlasH_));
      for (uint32_t i = 0; i < kCount; ++i) {
        Glyph& g = glyphs_[i];
        g.x0 = baked[i].x0;
        g.y0 = baked[i].y0;
        g.x1 = baked[i].x1;
        g.y1 = baked[i].y1;
      }
      return;
    }
  }
  // Glyphs too large for the largest atlas draw as nothing.
  atlasW_ = atlasH_ = 1;
  // The glyph places are still zero here, so Layout emits no quads but still moves the pen.
  atlas_.assign(1, 0);
  Log::Error("GUI text: the glyphs of size " + std::to_string(size_) + " do not fit one atlas");
}

const Font::Glyph& Font::GlyphOf(uint32_t cp) const {
  // Characters outside the range, control characters and the decoder's U+FFFD included, show as a
  // question mark. The index below therefore stays in bounds: 'A' is 65 - 32 = 33.
  if (cp < kFirst || cp >= kFirst + kCount) cp = '?';
  return glyphs_[cp - kFirst];
}

float Font::Advance(uint32_t cp) const { return GlyphOf(cp).advance; }

float Font::LineWidth(std::string_view line) const {
  float w = 0;
  for (size_t i = 0; i < line.size();) w += Advance(NextCodepoint(line, i));
  return w;
}

// Uses the box sizes from Measure, so asking for the cost does not bake the atlas.
size_t Font::InkPixels(std::string_view line) const {
  size_t n = 0;
  for (size_t i = 0; i < line.size();) {
    const Glyph& g = GlyphOf(NextCodepoint(line, i));
    n += static_cast<size_t>(g.width) * g.height;
  }
  return n;
}

std::vector<std::string> Font::BreakLines(std::string_view text, float wrapWidth) const {
  std::vector<std::string> lines;
  size_t start = 0;
  // The test is <= so that empty text gives one empty line, and "a\n" gives "a" and an empty line.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (wrapWidth <= 0 || LineWidth(para) <= wrapWidth) {
      lines.emplace_back(para);
    } else {
      // Greedy: words join the line while they fit; a word wider than the line stands alone.
      std::string current;
      size_t i = 0;
      while (i < para.size()) {
        size_t sp = para.find(' ', i);
        std::string_view word = para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
        std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
        // The test for an empty line lets an overlong word be taken instead of pushing an empty
        // line before it.
        if (!current.empty() && LineWidth(candidate) > wrapWidth) {
          lines.push_back(current);
          current = std::string(word);
        } else {
          current = std::move(candidate);
        }
        if (sp == std::string_view::npos) break;
        i = sp + 1;
      }
      lines.push_back(current);
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

void Font::Layout(std::string_view line, float x, float baselineY, std::vector<GlyphQuad>& out) const {
  Bake();
  for (size_t i = 0; i < line.size();) {
    const Glyph& g = GlyphOf(NextCodepoint(line, i));
    // Glyphs without ink, such as the space, have an empty box and only move the pen.
    if (g.x1 > g.x0) {
      GlyphQuad q;
      // Only the quad's position is rounded; the pen keeps its fraction, so rounding errors do not
      // add up along the line. The size comes from the atlas box, which gives one texel per pixel.
      q.screen = Rect(std::round(x + g.xoff), std::round(baselineY + g.yoff), static_cast<float>(g.x1 - g.x0),
                      static_cast<float>(g.y1 - g.y0));
      q.u0 = g.x0 / static_cast<float>(atlasW_);
      q.v0 = g.y0 / static_cast<float>(atlasH_);
      q.u1 = g.x1 / static_cast<float>(atlasW_);
      q.v1 = g.y1 / static_cast<float>(atlasH_);
      out.push_back(q);
    }
    x += g.advance;
  }
}

}  // namespace engine
