#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/gui/font.h"
#include "engine/scene/asset_recipes.h"
#include "engine/io/asset_files.h"
#include "engine/io/assets.h"
#include "engine/scene/file_textures.h"
#include "engine/io/recipe_reader.h"

namespace engine {

namespace {
constexpr float kMax = static_cast<float>(Texture2D::kMaxSize);

// What the layers of one texture, nested ones with them, may cost: a small file could otherwise
// ask for thousands of full-size pictures drawn over each other.
constexpr int kMaxLayers = 256;
constexpr size_t kMaxLayerPixels = size_t(Texture2D::kMaxSize) * Texture2D::kMaxSize;

struct LayerBudget {
  int layers = 0;
  size_t pixels = 0;
  void Layer() {
    if (++layers > kMaxLayers)
      throw AssetError("'layers': more than " + std::to_string(kMaxLayers) + " layers in one texture, nested ones counted");
  }
  void Pixels(size_t n) {
    pixels += n;
    if (pixels > kMaxLayerPixels)
      throw AssetError("'layers': more than " + std::to_string(kMaxLayerPixels) +
                       " pixels drawn by the layers of one texture, nested ones counted");
  }
};
// The budget of the texture being made; its outermost recipe sets it.
thread_local LayerBudget* layerBudget = nullptr;
// Reading a recipe to check it and learn its size, painting nothing: a recipe is checked whole
// when its asset is made, and painted when the texture's pixels are first wanted.
thread_local bool checkingOnly = false;

Color Lerp(const Color& a, const Color& b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Covering `under` with `over` by `coverage`, with premultiplied colours so that a transparent
// background does not darken the anti-aliased rim.
Color Cover(const Color& under, const Color& over, float coverage) {
  float a = under.a + (over.a - under.a) * coverage;
  if (a <= 0) return Color{over.r, over.g, over.b, 0};
  auto mix = [&](float u, float o) { return (u * under.a * (1 - coverage) + o * over.a * coverage) / a; };
  return Color{mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b), a};
}

// `over` laid on `under` by its own alpha.
Color Over(const Color& under, const Color& over) {
  float a = over.a + under.a * (1 - over.a);
  if (a <= 0) return Color{over.r, over.g, over.b, 0};
  auto mix = [&](float u, float o) { return (o * over.a + u * under.a * (1 - over.a)) / a; };
  return Color{mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b), a};
}

struct Point {
  float x, y;
};

float SegmentDistance(Point p, Point a, Point b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Signed distance to a simple polygon: negative inside.
float PolygonDistance(Point p, const std::vector<Point>& poly) {
  float d = 1e30f;
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point &a = poly[i], &b = poly[j];
    d = std::min(d, SegmentDistance(p, a, b));
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside ? -d : d;
}

// Pixels being made, bottom row first like a texture's. Kept as bytes, as a texture keeps them,
// so that layers read back exactly what the earlier ones left; the texture takes them in one go.
struct Canvas {
  int w = 0, h = 0;
  std::vector<Color32> px;
  Canvas(int width, int height, const Color& fill) : w(width), h(height), px(static_cast<size_t>(width) * height, Pack(fill)) {}
  // The size alone, for a recipe that is only being checked.
  static Canvas Unpainted(int width, int height) { return Canvas(width, height); }

  // Rounds half up, as lround does for these non-negative values, without the library call.
  static uint8_t ToByte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }
  static Color32 Pack(const Color& c) { return Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
  static Color Unpack(const Color32& p) { return Color{p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f}; }
  Color Get(int x, int y) const { return Unpack(px[static_cast<size_t>(y) * w + x]); }
  void Set(int x, int y, const Color& c) { px[static_cast<size_t>(y) * w + x] = Pack(c); }

 private:
  Canvas(int width, int height) : w(width), h(height) {}
};

Canvas Checker(const Color& a, const Color& b, int cells, int w, int h) {
  Canvas c(w, h, a);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (((x * cells / w) + (y * cells / h)) % 2 != 0) c.Set(x, y, b);
  return c;
}

// A small integer hash: the same seed and lattice point give the same value everywhere.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
float Unit(uint32_t h) { return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF); }

// Value noise that repeats across the picture: each octave has twice the lattice cells of the one
// before and half its weight, and every lattice wraps at the picture's edge. The lattice values
// of the two rows a pixel row lies between are worked out once per row of cells, and where each
// column falls once per octave.
Canvas Noise(const Color& a, const Color& b, int cells, int octaves, float contrast, uint32_t seed, int w, int h) {
  Canvas c(w, h, a);
  std::vector<float> value(static_cast<size_t>(w) * h, 0.0f);
  std::vector<int> left(static_cast<size_t>(w)), right(static_cast<size_t>(w));
  std::vector<float> across(static_cast<size_t>(w));
  float weight = 1, total = 0;
  for (int o = 0, n = cells; o < octaves; ++o, n *= 2, weight *= 0.5f) {
    total += weight;
    const uint32_t octaveSeed = seed + static_cast<uint32_t>(o);
    for (int x = 0; x < w; ++x) {
      float fx = (x + 0.5f) * n / w;
      int x0 = static_cast<int>(fx);
      float tx = fx - x0;
      left[static_cast<size_t>(x)] = x0 % n;
      right[static_cast<size_t>(x)] = (x0 + 1) % n;
      across[static_cast<size_t>(x)] = tx * tx * (3 - 2 * tx);
    }
    std::vector<float> below(static_cast<size_t>(n)), above(static_cast<size_t>(n));
    int cachedRow = -1;
    for (int y = 0; y < h; ++y) {
      float fy = (y + 0.5f) * n / h;
      int y0 = static_cast<int>(fy);
      float ty = fy - y0;
      ty = ty * ty * (3 - 2 * ty);
      if (y0 != cachedRow) {
        for (int i = 0; i < n; ++i) {
          below[static_cast<size_t>(i)] = Unit(Hash(static_cast<uint32_t>(i), static_cast<uint32_t>(y0 % n), octaveSeed));
          above[static_cast<size_t>(i)] = Unit(Hash(static_cast<uint32_t>(i), static_cast<uint32_t>((y0 + 1) % n), octaveSeed));
        }
        cachedRow = y0;
      }
      float* out = &value[static_cast<size_t>(y) * w];
      for (int x = 0; x < w; ++x) {
        const size_t l = static_cast<size_t>(left[static_cast<size_t>(x)]), r = static_cast<size_t>(right[static_cast<size_t>(x)]);
        const float tx = across[static_cast<size_t>(x)];
        float v0 = below[l] + (below[r] - below[l]) * tx;
        float v1 = above[l] + (above[r] - above[l]) * tx;
        out[x] += weight * (v0 + (v1 - v0) * ty);
      }
    }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float t = std::clamp(0.5f + (value[static_cast<size_t>(y) * w + x] / total - 0.5f) * contrast, 0.0f, 1.0f);
      c.Set(x, y, Lerp(a, b, t));
    }
  return c;
}

// Panels in a grid with grout between them: each panel a shade between a and b, lit from its
// upper-left bevel and shaded on its lower-right one; staggered rows lay them like bricks.
Canvas Tiles(const Color& a, const Color& b, const Color& grout, int cx, int cy, float gap, float bevel, bool stagger,
             uint32_t seed, int w, int h) {
  Canvas c(w, h, grout);
  const float tw = static_cast<float>(w) / cx, th = static_cast<float>(h) / cy;
  for (int y = 0; y < h; ++y) {
    const float py = y + 0.5f;
    const int row = std::min(cy - 1, static_cast<int>(py / th));
    const float shift = stagger && row % 2 == 1 ? tw * 0.5f : 0;
    for (int x = 0; x < w; ++x) {
      float px = std::fmod(x + 0.5f + shift, static_cast<float>(w));
      const int col = std::min(cx - 1, static_cast<int>(px / tw));
      // Distances to the panel's four edges, in pixels.
      float left = px - col * tw, right = (col + 1) * tw - px;
      float bottom = py - row * th, top = (row + 1) * th - py;
      float inside = std::min({left, right, bottom, top}) - gap * 0.5f;
      float cover = std::clamp(inside + 0.5f, 0.0f, 1.0f);
      if (cover <= 0) continue;
      Color face = Lerp(a, b, Unit(Hash(static_cast<uint32_t>(col), static_cast<uint32_t>(row), seed)));
      if (bevel > 0) {
        // Light from the top left: the top and left rims brighten, the others darken.
        float lit = std::clamp(1 - (std::min(top, left) - gap * 0.5f) / bevel, 0.0f, 1.0f);
        float shade = std::clamp(1 - (std::min(bottom, right) - gap * 0.5f) / bevel, 0.0f, 1.0f);
        float k = 1 + 0.25f * lit - 0.3f * shade;
        face = Color{face.r * k, face.g * k, face.b * k, face.a};
      }
      c.Set(x, y, Cover(grout, face, cover));
    }
  }
  return c;
}

// Bands of a and b across the picture, straight at `angle` degrees from vertical or bent into
// chevrons pointing up; edges are anti-aliased. `count` pairs of bands fit across the width.
Canvas Stripes(const Color& a, const Color& b, int count, float angle, bool chevron, float share, int w, int h) {
  Canvas c(w, h, a);
  const float rad = angle * std::numbers::pi_v<float> / 180;
  const float period = static_cast<float>(w) / count;
  const float sx = std::cos(rad), sy = std::sin(rad);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      if (chevron) px = std::fabs(px - w * 0.5f);
      float t = (px * sx - py * sy) / period;
      t -= std::floor(t);
      // Signed distance in pixels to the edge of the b band, which fills `share` of a period.
      float d = (t < share ? std::min(t, share - t) : -std::min(t - share, 1 - t)) * period;
      float cover = std::clamp(0.5f + d, 0.0f, 1.0f);
      c.Set(x, y, Cover(a, b, cover));
    }
  return c;
}

Canvas FromRecipe(const nlohmann::json& json, FilterMode* filterOut = nullptr, TextureWrapMode* wrapOut = nullptr,
                  int* anisoOut = nullptr);

// One line of text centred on `at` (pixels from the bottom-left corner), in the GUI's font.
void DrawText(Canvas& tex, const nlohmann::json& json) {
  RecipeReader r(json);
  const nlohmann::json& text = r.Field("text");
  if (!text.is_string()) throw AssetError("'text' should be a string");
  int pixelSize = r.Integer("pixelSize", 32, 6, 256);
  Color color = r.ColorValue("color", Color{1, 1, 1, 1});
  std::vector<float> at = r.Numbers("at", {tex.w / 2.0f, tex.h / 2.0f}, -kMax, kMax);
  r.Finish();
  const Font* font = Font::Get(pixelSize);
  if (!font) throw AssetError("the GUI font cannot be read for a text layer");
  const std::string line = text.get<std::string>();
  layerBudget->Pixels(font->InkPixels(line));
  if (checkingOnly) return;
  // The font lays out downwards from the top; capitals are centred on `at`.
  const float top = static_cast<float>(tex.h) - at[1];
  std::vector<GlyphQuad> quads;
  font->Layout(line, at[0] - font->LineWidth(line) / 2, top + font->ascent() * 0.36f, quads);
  const auto& atlas = font->atlas();
  const int aw = font->atlasWidth(), ah = font->atlasHeight();
  for (const GlyphQuad& q : quads) {
    const int x0 = static_cast<int>(std::lround(q.screen.x)), y0 = static_cast<int>(std::lround(q.screen.y));
    const int ax0 = static_cast<int>(std::lround(q.u0 * aw)), ay0 = static_cast<int>(std::lround(q.v0 * ah));
    const int gw = static_cast<int>(std::lround((q.u1 - q.u0) * aw)), gh = static_cast<int>(std::lround((q.v1 - q.v0) * ah));
    for (int gy = 0; gy < gh; ++gy) {
      for (int gx = 0; gx < gw; ++gx) {
        int x = x0 + gx, y = tex.h - 1 - (y0 + gy);
        if (x < 0 || y < 0 || x >= tex.w || y >= tex.h) continue;
        float coverage = atlas[static_cast<size_t>((ay0 + gy) * aw + ax0 + gx)] / 255.0f;
        if (coverage <= 0) continue;
        tex.Set(x, y, Over(tex.Get(x, y), Color{color.r, color.g, color.b, color.a * coverage}));
      }
    }
  }
}

// A picture of another recipe laid into `rect` (x, y, width, height from the bottom-left corner).
void DrawPicture(Canvas& tex, const nlohmann::json& json) {
  if (!json.contains("rect")) throw AssetError("a layer needs a 'rect' or a 'text'");
  RecipeReader rr(json);
  std::vector<float> rect = rr.Numbers("rect", {0, 0, 1, 1}, -kMax, kMax, true);
  if (rect[2] < 1 || rect[3] < 1) throw AssetError("'rect' should be at least one pixel wide and high");
  layerBudget->Pixels(static_cast<size_t>(rect[2]) * static_cast<size_t>(rect[3]));
  nlohmann::json inner = json;
  inner.erase("rect");
  inner["size"] = {rect[2], rect[3]};
  Canvas picture = FromRecipe(inner);
  if (checkingOnly) return;
  const int px = static_cast<int>(rect[0]), py = static_cast<int>(rect[1]);
  const int x0 = std::max(0, -px), x1 = std::min(picture.w, tex.w - px);
  for (int y = std::max(0, -py); y < std::min(picture.h, tex.h - py); ++y)
    for (int x = x0; x < x1; ++x) {
      const Color32& over = picture.px[static_cast<size_t>(y) * picture.w + x];
      Color32& under = tex.px[static_cast<size_t>(py + y) * tex.w + px + x];
      // Opaque and empty pixels need no blending.
      if (over.a == 255) under = over;
      else if (over.a != 0 || under.a != 0) under = Canvas::Pack(Over(Canvas::Unpack(under), Canvas::Unpack(over)));
    }
}

Canvas FromRecipe(const nlohmann::json& json, FilterMode* filterOut, TextureWrapMode* wrapOut, int* anisoOut) {
  LayerBudget own;
  struct Scope {
    LayerBudget* outer;
    ~Scope() { layerBudget = outer; }
  } scope{layerBudget};
  if (!layerBudget) layerBudget = &own;
  RecipeReader r(json);
  std::string recipe =
      r.Choice("recipe", {"solid", "gradient", "checker", "shape", "layers", "noise", "tiles", "stripes"}, nullptr);
  int defaultSide = recipe == "solid" ? 4 : 64;
  std::vector<float> size = r.Numbers("size", {float(defaultSide), float(defaultSide)}, 1, kMax, true);
  int w = static_cast<int>(size[0]), h = static_cast<int>(size[1]);
  std::string filter = r.Choice("filter", {"point", "bilinear", "trilinear"}, "bilinear");
  // A lone picture bleeds its far edge into its near one when it repeats under filtering.
  bool picture = recipe == "gradient" || recipe == "shape" || recipe == "layers";
  std::string wrap = r.Choice("wrap", {"repeat", "clamp"}, picture ? "clamp" : "repeat");
  // Sharper at grazing angles, for floors and walls seen along their length.
  int aniso = r.Integer("anisotropy", 1, 1, 16);
  if (filterOut) *filterOut = filter == "point" ? FilterMode::Point : filter == "bilinear" ? FilterMode::Bilinear : FilterMode::Trilinear;
  if (wrapOut) *wrapOut = wrap == "clamp" ? TextureWrapMode::Clamp : TextureWrapMode::Repeat;
  if (anisoOut) *anisoOut = aniso;

  if (recipe == "solid") {
    Color c = r.ColorValue("color", Color{1, 1, 1, 1});
    r.Finish();
    if (checkingOnly) return Canvas::Unpainted(w, h);
    return Canvas(w, h, c);
  }
  if (recipe == "layers") {
    // Pictures and lines of text, each drawn over what the earlier ones left.
    Color background = r.ColorValue("background", Color{0, 0, 0, 0});
    const nlohmann::json& layers = r.Field("layers");
    if (!layers.is_array()) throw AssetError("'layers' should be a list of layers");
    r.Finish();
    Canvas tex = checkingOnly ? Canvas::Unpainted(w, h) : Canvas(w, h, background);
    for (const nlohmann::json& layer : layers) {
      layerBudget->Layer();
      if (!layer.is_object()) throw AssetError("each layer should be an object");
      if (layer.contains("text")) DrawText(tex, layer);
      else DrawPicture(tex, layer);
    }
    return tex;
  }
  if (recipe == "checker") {
    Color a = r.ColorValue("a", Color{1, 1, 1, 1});
    Color b = r.ColorValue("b", Color{0.5f, 0.5f, 0.5f, 1});
    int cells = r.Integer("cells", std::min(8, std::min(w, h)), 1, std::min(w, h));
    r.Finish();
    if (checkingOnly) return Canvas::Unpainted(w, h);
    return Checker(a, b, cells, w, h);
  }
  if (recipe == "noise") {
    Color a = r.ColorValue("a", Color{0, 0, 0, 1});
    Color b = r.ColorValue("b", Color{1, 1, 1, 1});
    int cells = r.Integer("cells", 4, 1, std::min(w, h));
    int octaves = r.Integer("octaves", 4, 1, 8);
    float contrast = r.Number("contrast", 1, 0, 16);
    int seed = r.Integer("seed", 1, 0, 1 << 30);
    r.Finish();
    if (checkingOnly) return Canvas::Unpainted(w, h);
    return Noise(a, b, cells, octaves, contrast, static_cast<uint32_t>(seed), w, h);
  }
  if (recipe == "tiles") {
    Color a = r.ColorValue("a", Color{0.6f, 0.6f, 0.6f, 1});
    Color b = r.ColorValue("b", a);
    Color grout = r.ColorValue("grout", Color{0.2f, 0.2f, 0.2f, 1});
    std::vector<float> cells = r.Numbers("cells", {4, 4}, 1, 256, true);
    float gap = r.Number("gap", 2, 0, kMax);
    float bevel = r.Number("bevel", 0, 0, kMax);
    const nlohmann::json* st = json.contains("stagger") ? &r.Field("stagger") : nullptr;
    if (st && !st->is_boolean()) throw AssetError("'stagger' should be true or false");
    int seed = r.Integer("seed", 1, 0, 1 << 30);
    r.Finish();
    if (checkingOnly) return Canvas::Unpainted(w, h);
    return Tiles(a, b, grout, static_cast<int>(cells[0]), static_cast<int>(cells[1]), gap, bevel, st && st->get<bool>(),
                 static_cast<uint32_t>(seed), w, h);
  }
  if (recipe == "stripes") {
    Color a = r.ColorValue("a", Color{0, 0, 0, 1});
    Color b = r.ColorValue("b", Color{1, 1, 1, 1});
    int count = r.Integer("count", 4, 1, w);
    float angle = r.Number("angle", 0, -80, 80);
    std::string pattern = r.Choice("pattern", {"straight", "chevron"}, "straight");
    float share = r.Number("share", 0.5f, 0.05f, 0.95f);
    r.Finish();
    if (checkingOnly) return Canvas::Unpainted(w, h);
    return Stripes(a, b, count, angle, pattern == "chevron", share, w, h);
  }
  if (recipe == "gradient") {
    Color from = r.ColorValue("from", Color{0, 0, 0, 1});
    Color to = r.ColorValue("to", Color{1, 1, 1, 1});
    std::string dir = r.Choice("direction", {"vertical", "horizontal", "radial"}, "vertical");
    r.Finish();
    if (checkingOnly) return Canvas::Unpainted(w, h);
    Canvas tex(w, h, from);
    float radius = static_cast<float>(std::min(w, h)) / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float t;
        // Linear ends land exactly on the first and last rows or columns.
        if (dir == "vertical") t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0;
        else if (dir == "horizontal") t = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0;
        else t = std::min(1.0f, std::hypot(x + 0.5f - w / 2.0f, y + 0.5f - h / 2.0f) / radius);
        tex.Set(x, y, Lerp(from, to, t));
      }
    }
    return tex;
  }
  std::string shape = r.Choice("shape", {"circle", "ring", "rounded_rect", "triangle", "diamond", "star"}, nullptr);
  Color color = r.ColorValue("color", Color{1, 1, 1, 1});
  Color background = r.ColorValue("background", Color{0, 0, 0, 0});
  // A pixel of margin leaves room for the soft rim.
  float hx = std::max(0.5f, w / 2.0f - 1), hy = std::max(0.5f, h / 2.0f - 1);
  float radius = std::min(hx, hy);
  float thickness = shape == "ring" ? r.Number("thickness", radius / 3, 0.5f, radius) : 0;
  float corner = shape == "rounded_rect" ? r.Number("radius", radius / 4, 0, radius) : 0;
  r.Finish();
  if (checkingOnly) return Canvas::Unpainted(w, h);
  std::vector<Point> poly;
  if (shape == "triangle") poly = {{-hx, -hy}, {0, hy}, {hx, -hy}};
  if (shape == "diamond") poly = {{0, -hy}, {-hx, 0}, {0, hy}, {hx, 0}};
  if (shape == "star") {
    for (int k = 0; k < 10; ++k) {
      float a = std::numbers::pi_v<float> * (0.5f + static_cast<float>(k) / 5);
      float len = k % 2 == 0 ? radius : radius * 0.5f;
      poly.push_back({len * std::cos(a), len * std::sin(a)});
    }
  }
  Canvas tex(w, h, background);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Point p{x + 0.5f - w / 2.0f, y + 0.5f - h / 2.0f};
      float d;
      if (shape == "circle") {
        d = std::hypot(p.x, p.y) - radius;
      } else if (shape == "ring") {
        d = std::fabs(std::hypot(p.x, p.y) - (radius - thickness / 2)) - thickness / 2;
      } else if (shape == "rounded_rect") {
        float qx = std::fabs(p.x) - (hx - corner), qy = std::fabs(p.y) - (hy - corner);
        d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - corner;
      } else {
        d = PolygonDistance(p, poly);
      }
      tex.Set(x, y, Cover(background, color, std::clamp(0.5f - d, 0.0f, 1.0f)));
    }
  }
  return tex;
}

std::shared_ptr<Texture2D> ToTexture(Canvas&& c) {
  auto tex = std::make_shared<Texture2D>(c.w, c.h);
  tex->SetPixels32(std::move(c.px));
  return tex;
}
}  // namespace

std::shared_ptr<Texture2D> MakeTextureAsset(const std::string& name, const nlohmann::json* recipe) {
  std::shared_ptr<Texture2D> tex;
  if (recipe && recipe->is_object() && recipe->contains("file")) {
    tex = ReadTextureEntry(*recipe);
  } else if (recipe) {
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    int aniso = 1;
    Canvas size = Canvas::Unpainted(1, 1);
    {
      struct Scope {
        ~Scope() { checkingOnly = false; }
      } scope;
      checkingOnly = true;
      size = FromRecipe(*recipe, &filter, &wrap, &aniso);
    }
    // Checked whole above, so painting meets no fault of the recipe's.
    tex = std::make_shared<Texture2D>(size.w, size.h, [json = *recipe, name] {
      try {
        return FromRecipe(json).px;
      } catch (const std::exception& e) {
        Log::Error("texture '" + name + "': " + e.what());
        return std::vector<Color32>();
      }
    });
    tex->filterMode = filter;
    tex->wrapMode = wrap;
    tex->anisoLevel = aniso;
  } else if (std::string file = FindAssetFile("textures", name, {".png", ".jpg", ".jpeg", ".tga"}); !file.empty()) {
    tex = ReadTextureFile(file);
  } else if (name == "white") {
    tex = ToTexture(Canvas(4, 4, Color{1, 1, 1, 1}));
  } else if (name == "black") {
    tex = ToTexture(Canvas(4, 4, Color{0, 0, 0, 1}));
  } else if (name == "checker") {
    tex = ToTexture(Checker(Color{0.4f, 0.4f, 0.4f, 1}, Color{0.6f, 0.6f, 0.6f, 1}, 8, 64, 64));
  } else {
    throw AssetError("no manifest names it and there is no such built-in (white, black, checker)");
  }
  tex->name = name;
  tex->Apply();
  return tex;
}

}  // namespace engine
