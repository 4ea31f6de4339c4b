#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/gui/font.h"
#include "engine/scene/asset_recipes.h"
#include "engine/scene/asset_files.h"
#include "engine/scene/assets.h"
#include "engine/scene/file_textures.h"
#include "engine/scene/recipe_reader.h"

namespace engine {

namespace {
constexpr float kMax = static_cast<float>(Texture2D::kMaxSize);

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

std::shared_ptr<Texture2D> Solid(const Color& c, int w, int h) {
  auto tex = std::make_shared<Texture2D>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) tex->SetPixel(x, y, c);
  return tex;
}

std::shared_ptr<Texture2D> Checker(const Color& a, const Color& b, int cells, int w, int h) {
  auto tex = std::make_shared<Texture2D>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) tex->SetPixel(x, y, ((x * cells / w) + (y * cells / h)) % 2 == 0 ? a : b);
  return tex;
}

std::shared_ptr<Texture2D> FromRecipe(const nlohmann::json& json);

// One line of text centred on `at` (pixels from the bottom-left corner), in the GUI's font.
void DrawText(Texture2D& tex, const nlohmann::json& json) {
  RecipeReader r(json);
  const nlohmann::json& text = r.Field("text");
  if (!text.is_string()) throw AssetError("'text' should be a string");
  int pixelSize = r.Integer("pixelSize", 32, 6, 256);
  Color color = r.ColorValue("color", Color{1, 1, 1, 1});
  std::vector<float> at = r.Numbers("at", {tex.width() / 2.0f, tex.height() / 2.0f}, -kMax, kMax);
  r.Finish();
  const Font* font = Font::Get(pixelSize);
  if (!font) throw AssetError("the GUI font cannot be read for a text layer");
  const std::string line = text.get<std::string>();
  // The font lays out downwards from the top; capitals are centred on `at`.
  const float top = static_cast<float>(tex.height()) - at[1];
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
        int x = x0 + gx, y = tex.height() - 1 - (y0 + gy);
        if (x < 0 || y < 0 || x >= tex.width() || y >= tex.height()) continue;
        float coverage = atlas[static_cast<size_t>((ay0 + gy) * aw + ax0 + gx)] / 255.0f;
        if (coverage <= 0) continue;
        tex.SetPixel(x, y, Over(tex.GetPixel(x, y), Color{color.r, color.g, color.b, color.a * coverage}));
      }
    }
  }
}

// A picture of another recipe laid into `rect` (x, y, width, height from the bottom-left corner).
void DrawPicture(Texture2D& tex, const nlohmann::json& json) {
  if (!json.contains("rect")) throw AssetError("a layer needs a 'rect' or a 'text'");
  RecipeReader rr(json);
  std::vector<float> rect = rr.Numbers("rect", {0, 0, 1, 1}, -kMax, kMax, true);
  if (rect[2] < 1 || rect[3] < 1) throw AssetError("'rect' should be at least one pixel wide and high");
  nlohmann::json inner = json;
  inner.erase("rect");
  inner["size"] = {rect[2], rect[3]};
  auto picture = FromRecipe(inner);
  const int px = static_cast<int>(rect[0]), py = static_cast<int>(rect[1]);
  for (int y = 0; y < picture->height(); ++y) {
    for (int x = 0; x < picture->width(); ++x) {
      int tx = px + x, ty = py + y;
      if (tx < 0 || ty < 0 || tx >= tex.width() || ty >= tex.height()) continue;
      tex.SetPixel(tx, ty, Over(tex.GetPixel(tx, ty), picture->GetPixel(x, y)));
    }
  }
}

std::shared_ptr<Texture2D> FromRecipe(const nlohmann::json& json) {
  RecipeReader r(json);
  std::string recipe = r.Choice("recipe", {"solid", "gradient", "checker", "shape", "layers"}, nullptr);
  int defaultSide = recipe == "solid" ? 4 : 64;
  std::vector<float> size = r.Numbers("size", {float(defaultSide), float(defaultSide)}, 1, kMax, true);
  int w = static_cast<int>(size[0]), h = static_cast<int>(size[1]);
  std::string filter = r.Choice("filter", {"point", "bilinear", "trilinear"}, "bilinear");
  // A lone picture bleeds its far edge into its near one when it repeats under filtering.
  bool picture = recipe == "gradient" || recipe == "shape" || recipe == "layers";
  std::string wrap = r.Choice("wrap", {"repeat", "clamp"}, picture ? "clamp" : "repeat");

  std::shared_ptr<Texture2D> tex;
  if (recipe == "solid") {
    Color c = r.ColorValue("color", Color{1, 1, 1, 1});
    r.Finish();
    tex = Solid(c, w, h);
  } else if (recipe == "layers") {
    // Pictures and lines of text, each drawn over what the earlier ones left.
    Color background = r.ColorValue("background", Color{0, 0, 0, 0});
    const nlohmann::json& layers = r.Field("layers");
    if (!layers.is_array()) throw AssetError("'layers' should be a list of layers");
    r.Finish();
    tex = Solid(background, w, h);
    for (const nlohmann::json& layer : layers) {
      if (!layer.is_object()) throw AssetError("each layer should be an object");
      if (layer.contains("text")) DrawText(*tex, layer);
      else DrawPicture(*tex, layer);
    }
  } else if (recipe == "checker") {
    Color a = r.ColorValue("a", Color{1, 1, 1, 1});
    Color b = r.ColorValue("b", Color{0.5f, 0.5f, 0.5f, 1});
    int cells = r.Integer("cells", std::min(8, std::min(w, h)), 1, std::min(w, h));
    r.Finish();
    tex = Checker(a, b, cells, w, h);
  } else if (recipe == "gradient") {
    Color from = r.ColorValue("from", Color{0, 0, 0, 1});
    Color to = r.ColorValue("to", Color{1, 1, 1, 1});
    std::string dir = r.Choice("direction", {"vertical", "horizontal", "radial"}, "vertical");
    r.Finish();
    tex = std::make_shared<Texture2D>(w, h);
    float radius = static_cast<float>(std::min(w, h)) / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float t;
        // Linear ends land exactly on the first and last rows or columns.
        if (dir == "vertical") t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0;
        else if (dir == "horizontal") t = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0;
        else t = std::min(1.0f, std::hypot(x + 0.5f - w / 2.0f, y + 0.5f - h / 2.0f) / radius);
        tex->SetPixel(x, y, Lerp(from, to, t));
      }
    }
  } else {
    std::string shape = r.Choice("shape", {"circle", "ring", "rounded_rect", "triangle", "diamond", "star"}, nullptr);
    Color color = r.ColorValue("color", Color{1, 1, 1, 1});
    Color background = r.ColorValue("background", Color{0, 0, 0, 0});
    // A pixel of margin leaves room for the soft rim.
    float hx = std::max(0.5f, w / 2.0f - 1), hy = std::max(0.5f, h / 2.0f - 1);
    float radius = std::min(hx, hy);
    float thickness = shape == "ring" ? r.Number("thickness", radius / 3, 0.5f, radius) : 0;
    float corner = shape == "rounded_rect" ? r.Number("radius", radius / 4, 0, radius) : 0;
    r.Finish();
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
    tex = std::make_shared<Texture2D>(w, h);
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
        tex->SetPixel(x, y, Cover(background, color, std::clamp(0.5f - d, 0.0f, 1.0f)));
      }
    }
  }
  tex->filterMode = filter == "point" ? FilterMode::Point : filter == "bilinear" ? FilterMode::Bilinear : FilterMode::Trilinear;
  tex->wrapMode = wrap == "clamp" ? TextureWrapMode::Clamp : TextureWrapMode::Repeat;
  return tex;
}
}  // namespace

std::shared_ptr<Texture2D> MakeTextureAsset(const std::string& name, const nlohmann::json* recipe) {
  std::shared_ptr<Texture2D> tex;
  if (recipe && recipe->is_object() && recipe->contains("file")) tex = ReadTextureEntry(*recipe);
  else if (recipe) tex = FromRecipe(*recipe);
  else if (std::string file = FindAssetFile("textures", name, {".png", ".jpg", ".jpeg", ".tga"}); !file.empty())
    tex = ReadTextureFile(file);
  else if (name == "white") tex = Solid(Color{1, 1, 1, 1}, 4, 4);
  else if (name == "black") tex = Solid(Color{0, 0, 0, 1}, 4, 4);
  else if (name == "checker") tex = Checker(Color{0.4f, 0.4f, 0.4f, 1}, Color{0.6f, 0.6f, 0.6f, 1}, 8, 64, 64);
  else throw AssetError("no manifest names it and there is no such built-in (white, black, checker)");
  tex->name = name;
  tex->Apply();
  return tex;
}

}  // namespace engine
