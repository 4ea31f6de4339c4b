/*
 * Turns UTF-8 text into measured lines and textured quads. Get reads the font file once, bakes one
 * atlas per pixel size and keeps both in function statics. Measuring, line breaking and layout all
 * step through text with NextCodepoint and use the glyph table that Bake fills, so a font must be
 * baked before those results mean anything. Characters outside the baked range are measured and
 * drawn as '?', which keeps widths and quads in agreement.
 */
#include "engine/gui/font.h"

#include <fstream>
#include <iterator>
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

// The lead byte gives the number of continuation bytes, and the mask keeps its payload bits: C3 A9
// gives 3 << 6 | 0x29 = 0xE9. The caller must pass i below s.size().
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = byte(i++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte isn't consumed, so a cut-off sequence doesn't swallow the character after
    // it.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

const std::string& Font::FontPath() {
  static const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return path;
}

// The map owns the fonts and nothing is erased, so returned pointers stay valid until static
// destruction. One failure stops later attempts at any uncached size, while sizes already baked
// are still returned.
Font* Font::Get(int pixelSize) {
  static std::map<int, std::unique_ptr<Font>> fonts;
  static std::vector<uint8_t> ttf;
  static bool failed = false;
  if (auto it = fonts.find(pixelSize); it != fonts.end()) return it->second.get();
  if (failed) return nullptr;
  if (ttf.empty()) {
    std::ifstream in(FontPath(), std::ios::binary);
    ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (ttf.empty()) {
      failed = true;
      Log::Error("GUI text: cannot read " + FontPath() + " (package fonts-dejavu-core)");
      return nullptr;
    }
  }
  auto font = std::make_unique<Font>();
  if (!font->Bake(ttf, pixelSize)) {
    failed = true;
    Log::Error("GUI text: cannot rasterise " + FontPath());
    return nullptr;
  }
  return fonts.emplace(pixelSize, std::move(font)).first->second.get();
}

bool Font::Bake(const std::vector<uint8_t>& ttf, int size) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return false;
  size_ = size;
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  ascent_ = asc * scale;
  // stb_truetype gives the descent as a negative number, so subtracting it adds to the height.
  lineHeight_ = (asc - desc + gap) * scale;
  // Grows the atlas until every glyph fits.
  for (atlasW_ = 256; atlasW_ <= 4096; atlasW_ *= 2) {
    atlasH_ = atlasW_;
    atlas_.assign(static_cast<size_t>(atlasW_ * atlasH_), 0);
    std::vector<stbtt_bakedchar> baked(kCount);
    int r = stbtt_BakeFontBitmap(ttf.data(), 0, static_cast<float>(size), atlas_.data(), atlasW_, atlasH_,
                                 static_cast<int>(kFirst), static_cast<int>(kCount), baked.data());
    // A positive result means every glyph fitted, and is the first unused row; otherwise the next,
    // doubled atlas is tried.
    if (r > 0) {
      // Rows past the last used one are dropped.
      atlasH_ = std::min(atlasH_, r + 1);
      atlas_.resize(static_cast<size_t>(atlasW_ * atlasH_));
      for (uint32_t i = 0; i < kCount; ++i)
        glyphs_[i] = {baked[i].x0, baked[i].y0, baked[i].x1, baked[i].y1, baked[i].xoff, baked[i].yoff,
                      baked[i].xadvance};
      return true;
    }
  }
  return false;
}

float Font::Advance(uint32_t cp) const {
  if (cp < kFirst || cp >= kFirst + kCount) cp = '?';
  return glyphs_[cp - kFirst].advance;
}

float Font::LineWidth(std::string_view line) const {
  float w = 0;
  for (size_t i = 0; i < line.size();) w += Advance(NextCodepoint(line, i));
  return w;
}

std::vector<std::string> Font::BreakLines(std::string_view text, float wrapWidth) const {
  std::vector<std::string> lines;
  size_t start = 0;
  // The <= keeps a last empty line: "a\n" gives "a" and an empty string, and empty text gives one
  // empty line.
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
  for (size_t i = 0; i < line.size();) {
    uint32_t cp = NextCodepoint(line, i);
    if (cp < kFirst || cp >= kFirst + kCount) cp = '?';
    const Glyph& g = glyphs_[cp - kFirst];
    // An empty box, such as a space, yields no quad but still moves the pen.
    if (g.x1 > g.x0) {
      GlyphQuad q;
      // Only the quad is rounded to whole pixels; x keeps its fraction, so rounding doesn't build
      // up along the line.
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
