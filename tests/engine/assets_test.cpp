/*
 * Builds textures, meshes and sounds from JSON recipes and checks them by pixel, vertex and
 * sample, then loads assets through the registry from manifests on disk. The recipe tests mostly
 * call the Make functions directly, where a null recipe asks for the built-in of that name. The
 * registry tests write a manifest into a temporary folder, add that folder and fetch by a
 * "kind/name" path. The registry is held by an Engine, so one must be alive, and it is cleared
 * before another manifest takes the same name. Bad input is expected to end in an AssetError whose
 * text names the cause.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/texture2d.h"
#include "engine/scene/asset_recipes.h"
#include "engine/io/assets.h"
#include "engine/scene/builtin_assets.h"
#include "engine/io/json_file.h"

namespace engine {
namespace {

using nlohmann::json;

Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The operand order sets the sign, and the winding checks below depend on it: (1, 0, 0) with (0,
// 1, 0) gives (0, 0, 1).
Vector3 Cross(const Vector3& a, const Vector3& b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vector3& a) { return std::sqrt(Dot(a, a)); }
Vector3 BoundsSize(const Bounds& b) { return b.size(); }
Vector3 BoundsCenter(const Bounds& b) { return b.center; }

// ---- textures ----

struct PixelCase {
  // JSON text that must hold a "size", because the test reads it back to check the width and
  // height.
  const char* recipe;
  // Counted from the left and from the bottom row.
  int x, y;
  Color32 expected;
};

// Most rows pin a place where a neighbouring rule would give another answer. With tiles of 8
// pixels and a gap of 2, x = 4 is mid panel, but staggering moves the upper row by half a panel, 4
// pixels, and puts a joint there.
TEST(TextureRecipes, PixelsAtChosenPlaces) {
  // The radial values follow from pixel centres. At (3, 3) of 8 by 8 the centre is 0.5 / 4 = 0.125
  // off the middle on both axes, a distance of 0.177, so alpha is 0.823 x 255 = 210. At (0, 0) the
  // distance is 1.24, past the end of the ramp, and alpha is 0.
  const PixelCase cases[] = {
      {R"({"recipe": "solid", "color": [0.2, 0.4, 0.6], "size": [3, 2]})", 2, 1, {51, 102, 153, 255}},
      // Vertical runs from the bottom row up; the ends are exact.
      {R"({"recipe": "gradient", "from": [0, 0, 0], "to": [1, 1, 1], "size": [2, 5]})", 1, 0, {0, 0, 0, 255}},
      {R"({"recipe": "gradient", "from": [0, 0, 0], "to": [1, 1, 1], "size": [2, 5]})", 0, 2, {128, 128, 128, 255}},
      {R"({"recipe": "gradient", "from": [0, 0, 0], "to": [1, 1, 1], "size": [2, 5]})", 0, 4, {255, 255, 255, 255}},
      {R"({"recipe": "gradient", "direction": "horizontal", "from": [1, 0, 0], "to": [0, 0, 1], "size": [5, 1]})", 4, 0,
       {0, 0, 255, 255}},
      {R"({"recipe": "gradient", "direction": "radial", "from": [1, 1, 1, 1], "to": [1, 1, 1, 0], "size": [8, 8]})", 0, 0,
       {255, 255, 255, 0}},
      {R"({"recipe": "gradient", "direction": "radial", "from": [1, 1, 1, 1], "to": [1, 1, 1, 0], "size": [8, 8]})", 3, 3,
       {255, 255, 255, 210}},
      // The bottom-left cell takes "a".
      {R"({"recipe": "checker", "a": [1, 1, 1], "b": [0, 0, 0], "cells": 2, "size": [4, 4]})", 1, 1, {255, 255, 255, 255}},
      {R"({"recipe": "checker", "a": [1, 1, 1], "b": [0, 0, 0], "cells": 2, "size": [4, 4]})", 2, 0, {0, 0, 0, 255}},
      {R"({"recipe": "checker", "a": [1, 1, 1], "b": [0, 0, 0], "cells": 2, "size": [4, 4]})", 3, 3, {255, 255, 255, 255}},
      // Bands two pixels wide, b first; chevrons mirror them about the middle.
      {R"({"recipe": "stripes", "a": [0, 0, 0], "b": [1, 1, 1], "count": 2, "size": [8, 1]})", 1, 0, {255, 255, 255, 255}},
      {R"({"recipe": "stripes", "a": [0, 0, 0], "b": [1, 1, 1], "count": 2, "size": [8, 1]})", 2, 0, {0, 0, 0, 255}},
      {R"({"recipe": "stripes", "a": [0, 0, 0], "b": [1, 1, 1], "count": 2, "pattern": "chevron", "size": [8, 1]})", 4, 0,
       {255, 255, 255, 255}},
      {R"({"recipe": "stripes", "a": [0, 0, 0], "b": [1, 1, 1], "count": 2, "pattern": "chevron", "size": [8, 1]})", 3, 0,
       {255, 255, 255, 255}},
      // Panels with grout along their edges; staggered rows move their joints half a panel.
      {R"({"recipe": "tiles", "a": [1, 1, 1], "grout": [0, 0, 0], "cells": [2, 2], "gap": 2, "size": [16, 16]})", 4, 4,
       {255, 255, 255, 255}},
      {R"({"recipe": "tiles", "a": [1, 1, 1], "grout": [0, 0, 0], "cells": [2, 2], "gap": 2, "size": [16, 16]})", 8, 4,
       {0, 0, 0, 255}},
      {R"({"recipe": "tiles", "a": [1, 1, 1], "grout": [0, 0, 0], "cells": [2, 2], "gap": 2, "size": [16, 16]})", 4, 12,
       {255, 255, 255, 255}},
      {R"({"recipe": "tiles", "a": [1, 1, 1], "grout": [0, 0, 0], "cells": [2, 2], "gap": 2, "stagger": true, "size": [16, 16]})",
       4, 12, {0, 0, 0, 255}},
      {R"({"recipe": "shape", "shape": "circle", "size": [16, 16]})", 8, 8, {255, 255, 255, 255}},
      {R"({"recipe": "shape", "shape": "circle", "size": [16, 16]})", 0, 0, {255, 255, 255, 0}},
      // On the rim: part covered, and the colour stays white over a transparent background.
      {R"({"recipe": "shape", "shape": "circle", "size": [16, 16]})", 12, 13, {255, 255, 255, 100}},
      {R"({"recipe": "shape", "shape": "circle", "color": [1, 0, 0], "background": [0, 0, 1], "size": [16, 16]})", 0, 0,
       {0, 0, 255, 255}},
      {R"({"recipe": "shape", "shape": "ring", "thickness": 4, "size": [32, 32]})", 16, 16, {255, 255, 255, 0}},
      {R"({"recipe": "shape", "shape": "ring", "thickness": 4, "size": [32, 32]})", 29, 16, {255, 255, 255, 255}},
      // The corner is cut round while the middle of the left edge is full.
      {R"({"recipe": "shape", "shape": "rounded_rect", "radius": 4, "size": [32, 16]})", 1, 1, {255, 255, 255, 0}},
      {R"({"recipe": "shape", "shape": "rounded_rect", "radius": 4, "size": [32, 16]})", 1, 8, {255, 255, 255, 255}},
      // Points up: wide at the bottom, empty in the top corners.
      {R"({"recipe": "shape", "shape": "triangle", "size": [16, 16]})", 2, 2, {255, 255, 255, 255}},
      {R"({"recipe": "shape", "shape": "triangle", "size": [16, 16]})", 1, 14, {255, 255, 255, 0}},
      {R"({"recipe": "shape", "shape": "diamond", "size": [16, 16]})", 2, 8, {255, 255, 255, 255}},
      {R"({"recipe": "shape", "shape": "diamond", "size": [16, 16]})", 1, 1, {255, 255, 255, 0}},
      // Full up the top point, empty in the notch beside it where a circle would be full.
      {R"({"recipe": "shape", "shape": "star", "size": [32, 32]})", 16, 27, {255, 255, 255, 255}},
      {R"({"recipe": "shape", "shape": "star", "size": [32, 32]})", 22, 25, {255, 255, 255, 0}},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(std::string(c.recipe) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    json recipe = json::parse(c.recipe);
    auto tex = MakeTextureAsset("t", &recipe);
    ASSERT_EQ(tex->width(), recipe["size"][0].get<int>());
    ASSERT_EQ(tex->height(), recipe["size"][1].get<int>());
    // Pixels are stored row by row from the bottom, so (8, 4) in a picture 16 wide is at 4 x 16 +
    // 8 = 72.
    const Color32& p = tex->GetPixels32()[static_cast<size_t>(c.y * tex->width() + c.x)];
    EXPECT_NEAR(p.r, c.expected.r, 2);
    EXPECT_NEAR(p.g, c.expected.g, 2);
    EXPECT_NEAR(p.b, c.expected.b, 2);
    EXPECT_NEAR(p.a, c.expected.a, 2);
  }
}

// Layers draw in order over the background: pictures into their rect, text centred on its point.
TEST(TextureRecipes, LayersStackPicturesAndText) {
  // The red and green rects overlap in x 8 to 15 and y 4 to 7, the green one is half transparent,
  // and the text stands well to their right.
  json recipe = json::parse(R"({"recipe": "layers", "size": [64, 32], "background": [0, 0, 1],
    "layers": [{"rect": [0, 0, 16, 8], "recipe": "solid", "color": [1, 0, 0]},
               {"rect": [8, 4, 16, 8], "recipe": "solid", "color": [0, 1, 0, 0.5]},
               {"text": "II", "pixelSize": 20, "color": [1, 1, 1], "at": [48, 16]}]})");
  auto t = MakeTextureAsset("t", &recipe);
  EXPECT_EQ(t->wrapMode, TextureWrapMode::Clamp);
  EXPECT_EQ(t->width(), 64);
  EXPECT_FALSE(t->painted()) << "painted when first read, not when made";
  EXPECT_EQ(t->GetPixels32()[0], (Color32{255, 0, 0, 255}));
  EXPECT_TRUE(t->painted());
  // The right end of the bottom row, which no layer touches, keeps the blue background.
  EXPECT_EQ(t->GetPixels32()[63], (Color32{0, 0, 255, 255}));
  Color half = t->GetPixel(10, 6);  // green at half over red
  EXPECT_NEAR(half.r, 0.5f, 0.01f);
  EXPECT_NEAR(half.g, 0.5f, 0.01f);
  // Only the white text can raise red above one half in the right part of the picture, since the
  // background is blue and the rects end at x = 23. Lit pixels are counted within 10 of the text's
  // point and, separately, beyond it.
  int lit = 0, litAway = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 32; x < 64; ++x) {
      if (t->GetPixel(x, y).r <= 0.5f) continue;
      (std::abs(x - 48) < 10 && std::abs(y - 16) < 10 ? lit : litAway) += 1;
    }
  }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(litAway, 0);

  // A fault anywhere in the recipe, however deep, is found when the texture is made.
  json noRect = json::parse(R"({"recipe": "layers", "layers": [{"recipe": "solid"}]})");
  // No pixel is read here, so the throw must come from checking the recipe and not from painting
  // it.
  EXPECT_THROW(MakeTextureAsset("t", &noRect), AssetError);
  json deep = json::parse(R"({"recipe": "layers", "layers": [{"rect": [0, 0, 8, 8], "recipe": "layers",
    "layers": [{"rect": [0, 0, 4, 4], "recipe": "noise", "octaves": 9}]}]})");
  // The fault is the octave count of a noise layer that sits two "layers" recipes down.
  EXPECT_THROW(MakeTextureAsset("t", &deep), AssetError);

  // Pixels set whole before any were read leave the painter unrun.
  auto replaced = MakeTextureAsset("t", &recipe);
  replaced->SetPixels32(std::vector<Color32>(64 * 32, Color32{1, 2, 3, 4}));
  // A red of 1 in 255 can only be the replacement. If the painter had run later, this place would
  // hold the blue background, with red 0, or the white text.
  EXPECT_EQ(replaced->GetPixel(40, 16).r, 1 / 255.0f);
}

// A small manifest may not ask for costly pictures: layers are counted with the nested ones, and
// so are the pixels they draw. Each is refused before the work, read from a manifest on disk.
TEST(TextureRecipes, ATextureMayNotAskForTooManyLayersOrPixels) {
  Engine eng;  // the assets are an engine's
  // Repeats one layer n times, which lets a short test ask for a very long list.
  auto layers = [](int n, const json& layer) {
    json list = json::array();
    for (int i = 0; i < n; ++i) list.push_back(layer);
    return list;
  };
  // A dot draws a single pixel, so the cases built from dots can only break the limit on layers
  // and not the one on pixels.
  const json dot = {{"recipe", "solid"}, {"rect", {0, 0, 1, 1}}};
  json nested = dot;
  nested["recipe"] = "layers";
  // Sixteen of these make 16 outer layers and 16 x 16 = 256 inner ones, 272 in all. Neither list
  // alone is longer than 16, so the limit is passed only if nested layers are added up.
  nested["layers"] = layers(16, dot);
  // 3000 x 3000 is 9,000,000 pixels. One such layer fits under 16,777,216, but two come to
  // 18,000,000.
  const json large = {{"recipe", "solid"}, {"rect", {0, 0, 3000, 3000}}};
  // A single layer with no rect, so its cost has to be worked out from the length of the text and
  // the letter size.
  const json longText = {{"text", std::string(20000, 'W')}, {"pixelSize", 64}};
  struct Case {
    const char* what;
    json layers;
    const char* says;
  } cases[] = {
      {"20,000 layers", layers(20000, dot), "more than 256 layers in one texture"},
      {"16 layers of 16", layers(16, nested), "more than 256 layers in one texture, nested ones counted"},
      {"two pictures of 3000 by 3000", layers(2, large), "more than 16777216 pixels drawn by the layers"},
      {"a line of 20,000 letters", layers(1, longText), "more than 16777216 pixels drawn by the layers"},
  };
  RegisterBuiltinAssetKinds();
  // The process id keeps test processes that run at the same time out of one another's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tiltway_layers_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json manifest = {{"texture", {{"big", {{"recipe", "layers"}, {"size", {16, 16}}, {"layers", c.layers}}}}}};
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before AddFolder looks at the folder.
    std::ofstream(dir / "big.assets.json", std::ios::trunc) << manifest.dump();
    // The cases reuse one file and one asset name, so the registry is emptied before the folder is
    // added again.
    Assets::Clear();
    Assets::AddFolder(dir.string());
    const auto start = std::chrono::steady_clock::now();
    try {
      Assets::Get("texture/big");
      ADD_FAILURE() << "made";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find("big.assets.json"), std::string::npos) << e.what();
      // The text must name the limit that was passed as well as the manifest, so a case refused
      // for some other reason still fails.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    // A generous bound that holds only if the refusal comes before the expensive drawing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
  // Within the bounds, the same layers make a picture.
  json fine = {{"texture", {{"big", {{"recipe", "layers"}, {"size", {16, 16}}, {"layers", layers(256, dot)}}}}}};
  std::ofstream(dir / "big.assets.json", std::ios::trunc) << fine.dump();
  Assets::Clear();
  Assets::AddFolder(dir.string());
  // Exactly 256 layers are accepted, so the limit itself is still allowed.
  EXPECT_NE(Assets::Get("texture/big"), nullptr);
  Assets::Clear();
  std::filesystem::remove_all(dir);
}

// Noise that tiles: the same seed gives the same picture, another seed another one, every value
// lies between the two colours, and across each edge it runs on as smoothly as inside.
TEST(TextureRecipes, NoiseRepeatsSeamlesslyAndFollowsItsSeed) {
  // Four cells over 64 pixels make the coarsest cells 16 pixels wide.
  auto make = [](int seed) {
    json recipe = {{"recipe", "noise"}, {"a", {0, 0, 0}}, {"b", {1, 1, 1}}, {"cells", 4}, {"octaves", 3},
                   {"seed", seed}, {"size", {64, 64}}};
    return MakeTextureAsset("n", &recipe);
  };
  auto t = make(3);
  EXPECT_EQ(t->wrapMode, TextureWrapMode::Repeat);
  // The two textures are made separately, so equal pixels show that nothing but the recipe feeds
  // the noise.
  EXPECT_EQ(t->GetPixels32(), make(3)->GetPixels32());
  EXPECT_NE(t->GetPixels32(), make(4)->GetPixels32());
  float lo = 1, hi = 0, inside = 0, across = 0;
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 64; ++j) {
      float v = t->GetPixel(i, j).r;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // The largest step between neighbours across the middle, columns 31 and 32 and rows 31 and 32,
    // serves as the measure of how smooth the inside is.
    inside = std::max({inside, std::fabs(t->GetPixel(31, i).r - t->GetPixel(32, i).r),
                       std::fabs(t->GetPixel(i, 31).r - t->GetPixel(i, 32).r)});
    // The same step where the picture meets itself when repeated, from pixel 63 back to pixel 0.
    across = std::max({across, std::fabs(t->GetPixel(63, i).r - t->GetPixel(0, i).r),
                       std::fabs(t->GetPixel(i, 63).r - t->GetPixel(i, 0).r)});
  }
  EXPECT_GT(hi - lo, 0.3f) << "a pattern, not a flat colour";
  EXPECT_LT(across, 0.1f);
  // The edge may be twice as rough as the middle, plus 0.02 so that a very flat middle does not
  // make the bound impossible. An inside step of 0.03 allows 0.08 across the edge.
  EXPECT_LT(across, inside * 2 + 0.02f);
}

TEST(TextureRecipes, SamplingSettingsAndBuiltins) {
  Engine eng;  // the assets are an engine's
  // The sampling fields sit in the recipe beside the pattern's own fields, and "filter" and "wrap"
  // must end up as the texture's modes.
  json pixelArt = json::parse(R"({"recipe": "checker", "cells": 4, "size": [4, 4], "filter": "point", "wrap": "clamp"})");
  auto t = MakeTextureAsset("t", &pixelArt);
  EXPECT_EQ(t->filterMode, FilterMode::Point);
  EXPECT_EQ(t->wrapMode, TextureWrapMode::Clamp);
  EXPECT_EQ(t->anisoLevel, 1);
  json floor = json::parse(R"({"recipe": "tiles", "filter": "trilinear", "anisotropy": 8})");
  EXPECT_EQ(MakeTextureAsset("t", &floor)->anisoLevel, 8);
  json tooSharp = json::parse(R"({"recipe": "tiles", "anisotropy": 32})");
  // 8 is accepted above and 32 is refused with an error, not quietly lowered.
  EXPECT_THROW(MakeTextureAsset("t", &tooSharp), AssetError);
  // A lone shape clamps unless told otherwise; tiling patterns repeat.
  json circle = json::parse(R"({"recipe": "shape", "shape": "circle"})");
  EXPECT_EQ(MakeTextureAsset("t", &circle)->wrapMode, TextureWrapMode::Clamp);

  EXPECT_EQ(MakeTextureAsset("white", nullptr)->GetPixels32()[0], (Color32{255, 255, 255, 255}));
  EXPECT_EQ(MakeTextureAsset("black", nullptr)->GetPixels32()[0], (Color32{0, 0, 0, 255}));
  auto checker = MakeTextureAsset("checker", nullptr);
  EXPECT_EQ(checker->width(), 64);
  EXPECT_EQ(checker->wrapMode, TextureWrapMode::Repeat);
  // Both pixels are on the bottom row, 8 apart, and must fall in cells of different colours.
  Color32 a = checker->GetPixels32()[0], b = checker->GetPixels32()[8];
  EXPECT_NE(a, b);
  EXPECT_EQ(a.r, a.g);  // grey
  EXPECT_EQ(b.r, b.b);
  EXPECT_GT(checker->version(), 0u) << "a made texture is ready to upload";
}

TEST(Texture2D, PixelsRowsWrapAndVersion) {
  Texture2D tex(2, 3);
  EXPECT_FLOAT_EQ(tex.texelSize().x, 0.5f);
  EXPECT_FLOAT_EQ(tex.texelSize().y, 1.0f / 3);
  tex.SetPixel(1, 2, Color{1, 0.5f, 0, 1});
  // In a picture 2 wide, (1, 2) is at 2 x 2 + 1 = 5. The green 0.5 becomes 127.5, stored as 128.
  EXPECT_EQ(tex.GetPixels32()[5], (Color32{255, 128, 0, 255})) << "rows run from the bottom up";
  EXPECT_NEAR(tex.GetPixel(1, 2).g, 0.5f, 1.0f / 255);
  tex.SetPixel(2, 0, Color{1, 1, 1, 1});  // off the texture: ignored
  // Index 1 is (1, 0), where a write clamped to the edge would have landed.
  EXPECT_EQ(tex.GetPixels32()[1], (Color32{0, 0, 0, 0}));

  tex.wrapMode = TextureWrapMode::Repeat;
  // Wrapping takes (-1, -1) to (1, 2), the one pixel that was painted, and (3, 5) goes there too,
  // as 3 mod 2 = 1 and 5 mod 3 = 2.
  EXPECT_EQ(tex.GetPixel(-1, -1).r, 1.0f);
  EXPECT_EQ(tex.GetPixel(3, 5).r, 1.0f);
  tex.wrapMode = TextureWrapMode::Clamp;
  // Clamping takes the same place to (0, 0), which is still empty, while (7, 9) below clamps to
  // the painted corner.
  EXPECT_EQ(tex.GetPixel(-1, -1).r, 0.0f);
  EXPECT_EQ(tex.GetPixel(7, 9).r, 1.0f);

  uint32_t v = tex.version();
  tex.SetPixel(0, 0, Color{1, 1, 1, 1});
  EXPECT_EQ(tex.version(), v) << "edits wait for Apply";
  // Apply raises the version once however many pixels were set before it, so code that edits
  // pixels must end with it for the change to be noticed.
  tex.Apply();
  EXPECT_EQ(tex.version(), v + 1);

  // The array has to match the size exactly: 2 x 3 needs 6 values and gets 5.
  EXPECT_THROW(tex.SetPixels32(std::vector<Color32>(5)), std::invalid_argument);
  tex.Resize(4, 1);
  EXPECT_EQ(tex.width(), 4);
  EXPECT_EQ(tex.GetPixels32().size(), 4u);
  // Resizing counts as a change by itself, with no Apply after it.
  EXPECT_GT(tex.version(), v + 1);
  EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
  // 4096 is the largest side, so 4097 is the first that must be refused.
  EXPECT_THROW(Texture2D(4, 4097), std::invalid_argument);
}

TEST(Texture2D, BilinearBlendsTexelCentres) {
  Texture2D tex(2, 1);
  tex.wrapMode = TextureWrapMode::Clamp;
  tex.SetPixels32({Color32{0, 0, 0, 255}, Color32{255, 255, 255, 255}});
  // A texel's centre lies at (i + 0.5) / width, so u is turned into u x 2 - 0.5. That gives 0 at u
  // = 0.25, the black texel alone, and 0.5 at u = 0.5, an even blend. At u = 0 it is -0.5, halfway
  // to a neighbour on the left, which is black again when clamped and white when repeated.
  EXPECT_NEAR(tex.GetPixelBilinear(0.25f, 0.5f).r, 0.0f, 1e-5f);  // on the first centre
  EXPECT_NEAR(tex.GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-5f);
  EXPECT_NEAR(tex.GetPixelBilinear(0.0f, 0.5f).r, 0.0f, 1e-5f);  // clamped past the edge
  tex.wrapMode = TextureWrapMode::Repeat;
  EXPECT_NEAR(tex.GetPixelBilinear(0.0f, 0.5f).r, 0.5f, 1e-5f);  // half the far texel wraps in
}

// ---- meshes ----

// Checks what every made mesh promises: full streams, unit normals, tangents across the normals,
// and faces whose clockwise winding agrees with the normals.
void ExpectWellFormed(const Mesh& m) {
  // The size checks below use ASSERT, which leaves this function before the loops could index a
  // stream that is too short.
  size_t n = m.vertices.size();
  ASSERT_EQ(m.normals.size(), n);
  ASSERT_EQ(m.tangents.size(), n);
  ASSERT_EQ(m.uv.size(), n);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(Length(m.normals[i]), 1.0f, 1e-4f) << "vertex " << i;
    Vector3 t{m.tangents[i].x, m.tangents[i].y, m.tangents[i].z};
    EXPECT_NEAR(Length(t), 1.0f, 1e-4f) << "vertex " << i;
    EXPECT_NEAR(Dot(t, m.normals[i]), 0.0f, 1e-4f) << "vertex " << i;
    // The fourth component is only a sign, so it must be exactly 1 or -1.
    EXPECT_EQ(std::fabs(m.tangents[i].w), 1.0f);
  }
  std::vector<int> tris = m.triangles();
  ASSERT_EQ(tris.size() % 3, 0u);
  // Wrong triangles are counted and reported once, so a mesh wound the wrong way round gives one
  // message and not hundreds.
  int wrong = 0;
  for (size_t i = 0; i < tris.size(); i += 3) {
    const Vector3 &a = m.vertices[tris[i]], &b = m.vertices[tris[i + 1]], &c = m.vertices[tris[i + 2]];
    // Clockwise from the front in a left-handed frame: this cross points to the viewer.
    Vector3 face = Cross(Sub(b, a), Sub(c, a));
    // The first corner's normal stands for the whole face, which is enough because only the side
    // it points to is compared.
    Vector3 n3 = m.normals[tris[i]];
    // Written as a negated test so that a NaN, for which both comparisons are false, counts as
    // wrong too.
    if (!(Length(face) > 1e-9f && Dot(face, n3) > 0)) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "triangles facing against their normals or degenerate";
}

struct MeshCase {
  const char* name;
  const char* recipe;  // null: the built-in by name
  // Exact counts, so a change in how a shape is divided or how its seams are shared fails here.
  int vertices, triangles;
  Vector3 size;
  bool closed;  // convex around the origin: normals point away from it
};

TEST(MeshAssets, BuiltinsAndRecipes) {
  // The sums show how the shapes are divided. A sphere of 24 segments has 25 columns, as the seam
  // is doubled, and 13 rows, less one vertex at each pole: 323. Its 24 x 12 cells hold two
  // triangles each, but those touching a pole hold one, so 576 - 48 = 528. A capsule adds one row
  // for its straight part, and a plane of 10 by 10 cells has 11 x 11 = 121 vertices.
  const MeshCase cases[] = {
      {"cube", nullptr, 24, 12, {1, 1, 1}, true},
      {"sphere", nullptr, 25 * 13 - 2, 24 * 12 * 2 - 2 * 24, {1, 1, 1}, true},
      {"capsule", nullptr, 25 * 14 - 2, 24 * 13 * 2 - 2 * 24, {1, 2, 1}, true},
      {"cylinder", nullptr, 2 * 25 + 2 * 25, 48 + 48, {1, 2, 1}, true},
      {"plane", nullptr, 121, 200, {10, 0, 10}, false},
      {"quad", nullptr, 4, 2, {1, 1, 0}, false},
      {"box", R"({"recipe": "cube", "size": [2, 3, 4]})", 24, 12, {2, 3, 4}, true},
      {"ball", R"({"recipe": "sphere", "radius": 2, "segments": 8})", 9 * 5 - 2, 8 * 4 * 2 - 2 * 8, {4, 4, 4}, true},
      {"pill", R"({"recipe": "capsule", "height": 3, "radius": 0.25, "segments": 8})", 9 * 6 - 2, 8 * 5 * 2 - 2 * 8,
       {0.5f, 3, 0.5f}, true},
      // No straight part: the two half spheres share their equator.
      {"round", R"({"recipe": "capsule", "height": 1, "radius": 0.5, "segments": 8})", 9 * 5 - 2, 8 * 4 * 2 - 2 * 8,
       {1, 1, 1}, true},
      {"post", R"({"recipe": "cylinder", "height": 1, "radius": 1, "segments": 8})", 18 + 18, 16 + 16, {2, 1, 2}, true},
      {"strip", R"({"recipe": "plane", "size": [4, 8], "segments": 4})", 25, 32, {4, 0, 8}, false},
      {"card", R"({"recipe": "quad", "size": [2, 3]})", 4, 2, {2, 3, 0}, false},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.name);
    json recipe = c.recipe ? json::parse(c.recipe) : json();
    // A null recipe picks the built-in by its name. With a recipe the name is only a label, so
    // "box" and "pill" need not be known.
    auto mesh = MakeMeshAsset(c.name, c.recipe ? &recipe : nullptr);
    EXPECT_EQ(mesh->vertexCount(), c.vertices);
    EXPECT_EQ(mesh->triangles().size(), static_cast<size_t>(c.triangles) * 3);
    Vector3 size = BoundsSize(mesh->bounds());
    EXPECT_NEAR(size.x, c.size.x, 1e-4f);
    EXPECT_NEAR(size.y, c.size.y, 1e-4f);
    EXPECT_NEAR(size.z, c.size.z, 1e-4f);
    EXPECT_NEAR(BoundsCenter(mesh->bounds()).y, 0.0f, 1e-4f);
    ExpectWellFormed(*mesh);
    // In a convex shape around the origin an outward normal makes an acute angle with its vertex's
    // position, so their dot product is positive. Flat shapes pass through the origin, where it
    // would be 0.
    if (c.closed) {
      for (int i = 0; i < mesh->vertexCount(); ++i)
        ASSERT_GT(Dot(mesh->normals[i], mesh->vertices[i]), 0) << "vertex " << i << " normal points inward";
    }
  }
  EXPECT_EQ(MakeMeshAsset("plane", nullptr)->normals[7].y, 1.0f);
}

TEST(MeshAssets, QuadShowsItsFrontToACameraLookingDownZ) {
  auto quad = MakeMeshAsset("quad", nullptr);
  // The front faces toward -z, back at a camera that looks along +z.
  EXPECT_EQ(quad->normals[0].z, -1.0f);
  std::vector<int> t = quad->triangles();
  for (size_t i = 0; i < t.size(); i += 3) {
    // Such a camera sees x to the right and y up; clockwise on screen has negative area.
    const Vector3 &a = quad->vertices[t[i]], &b = quad->vertices[t[i + 1]], &c = quad->vertices[t[i + 2]];
    // Twice the signed area. Going up and then right, (0, 0), (0, 1), (1, 0), gives 0 x 0 - 1 x 1
    // = -1, which is clockwise.
    float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    EXPECT_LT(area, 0) << "triangle " << i / 3;
  }
}

TEST(Mesh, RecalculatedNormalsMatchTheShapes) {
  auto cube = MakeMeshAsset("cube", nullptr);
  std::vector<Vector3> made = cube->normals;
  cube->RecalculateNormals();
  // Both normals are of unit length, so a dot product of 1 means the same direction. The cube does
  // not share vertices between faces, so averaging cannot round its corners.
  for (size_t i = 0; i < made.size(); ++i) EXPECT_NEAR(Dot(made[i], cube->normals[i]), 1.0f, 1e-5f) << i;

  auto sphere = MakeMeshAsset("sphere", nullptr);
  sphere->RecalculateNormals();
  for (int i = 0; i < sphere->vertexCount(); ++i) {
    Vector3 out = sphere->vertices[i];
    // Recalculated normals come from flat faces and only come near the true direction. 0.95 allows
    // about 18 degrees off the line from the centre.
    EXPECT_GT(Dot(sphere->normals[i], out) / Length(out), 0.95f) << i;
  }
}

// Two rows of a ladder: a strip zigzags between them.
std::shared_ptr<Mesh> Ladder(int rungs) {
  // Rung i adds vertex 2i at the bottom and 2i + 1 at the top, so six rungs give vertices 0 to 11.
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i < rungs; ++i) {
    m->vertices.push_back(Vector3{static_cast<float>(i), 0, 0});
    m->vertices.push_back(Vector3{static_cast<float>(i), 1, 0});
  }
  return m;
}

TEST(Mesh, TriangleStripsRoundTripAndKeepOneWinding) {
  auto m = Ladder(6);
  // Up, across, up ... then a doubled index to jump to a second strip.
  std::vector<int> strip = {0, 1, 2, 3, 4, 5, 5, 6, 6, 7, 8, 9, 10, 11};
  m->SetTriangleStrip(strip, 0);
  EXPECT_EQ(m->GetTopology(0), MeshTopology::TriangleStrip);
  // The strip is returned as it was given, doubled indices included; only the triangle list read
  // below leaves the joins out.
  EXPECT_EQ(m->GetTriangleStrip(0), strip);
  std::vector<int> list = m->GetTriangles(0);
  // A strip turns its winding at each step, so the second triangle, 1, 2, 3, comes out as 2, 1, 3
  // to face the same way as the first.
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + 6), (std::vector<int>{0, 1, 2, 2, 1, 3}));
  // Fourteen indices make twelve overlapping triples. The four around the join, such as 4, 5, 5
  // and 5, 5, 6, repeat an index and go, which leaves 8. The second strip starts at an even step,
  // so its first triangle is not swapped.
  ASSERT_EQ(list.size(), 8u * 3) << "the joins' degenerate triangles are dropped";
  for (size_t i = 0; i < list.size(); i += 3) {
    const Vector3 &a = m->vertices[list[i]], &b = m->vertices[list[i + 1]], &c = m->vertices[list[i + 2]];
    // A negative z means clockwise as seen by a camera looking along +z.
    EXPECT_LT(Cross(Sub(b, a), Sub(c, a)).z, 0) << "triangle " << i / 3 << " flipped";
  }

  // Writing to sub-mesh 1 creates it, and triangles() then returns both sub-meshes together, with
  // the strip already expanded.
  m->SetTriangles({0, 1, 2}, 1);
  EXPECT_EQ(m->subMeshCount(), 2);
  EXPECT_EQ(m->triangles().size(), list.size() + 3);
  // Sub-mesh 1 holds a plain list, and asking for it as a strip is an error, not a conversion.
  EXPECT_THROW(m->GetTriangleStrip(1), std::invalid_argument);
  EXPECT_THROW(m->SetTriangles({0, 1}, 0), std::invalid_argument);
  // The ladder has 12 vertices, so 12 is the first index out of range.
  EXPECT_THROW(m->SetTriangles({0, 1, 12}, 0), std::invalid_argument);
  EXPECT_THROW(m->SetTriangleStrip({0, -1, 2}, 0), std::invalid_argument);
  // A builder's own range is checked against the vertices too.
  EXPECT_THROW(m->SetIndices({0, 1, 2}, MeshTopology::Triangles, 0, m->vertexCount(), {}, {}), std::invalid_argument);
  EXPECT_THROW(m->GetTriangles(2), std::invalid_argument);
}

TEST(Mesh, ChangesBumpTheVersionAndBounds) {
  auto m = Ladder(3);
  uint32_t v = m->version();
  m->SetTriangles({0, 1, 2});
  EXPECT_GT(m->version(), v);
  EXPECT_NEAR(BoundsSize(m->bounds()).x, 2.0f, 1e-6f) << "setting triangles fits the bounds";
  v = m->version();
  m->vertices[0] = Vector3{-4, 0, 0};
  // The vertices are a plain public vector, so the mesh cannot notice a write to them. The caller
  // has to report it, or users of the version number keep the old shape.
  m->MarkChanged();
  EXPECT_GT(m->version(), v);
  // The bounds are refitted by a call of their own. After the move x runs from -4 to 2, a size of
  // 6.
  m->RecalculateBounds();
  EXPECT_NEAR(BoundsSize(m->bounds()).x, 6.0f, 1e-6f);
  v = m->version();
  m->Clear();
  EXPECT_GT(m->version(), v);
  EXPECT_EQ(m->vertexCount(), 0);
  // A cleared mesh still has one sub-mesh, an empty one, so sub-mesh 0 can be read and gives no
  // triangles.
  EXPECT_EQ(m->subMeshCount(), 1);
  EXPECT_TRUE(m->triangles().empty());
}

// ---- sounds ----

float Peak(const AudioClip& clip) {
  float p = 0;
  for (float s : clip.data()) p = std::max(p, std::fabs(s));
  return p;
}
// Counts steps from below zero to zero or above, one per cycle of a simple wave. A clip that
// starts at zero has no earlier negative sample, so its first rise is missed: 100 cycles may count
// as 99. Starting at from + 1 keeps the look at the previous sample inside the range.
int UpCrossings(const std::vector<float>& pcm, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += pcm[i - 1] < 0 && pcm[i] >= 0;
  return n;
}

struct SoundCase {
  const char* recipe;
  int samples;
  float peak, peakTolerance;
  int cycles;  // up-crossings over the clip, -1: not periodic
};

TEST(SoundRecipes, LengthPeakAndPitch) {
  // Lengths are seconds x 44100. The sequence lasts 0.5 + 0.25 + 0.5 = 1.25 seconds, or 55125
  // samples, and its cycles are 100 x 0.5 + 200 x 0.5 = 150, the silent note adding none.
  const SoundCase cases[] = {
      {R"({"recipe": "tone", "frequency": 100, "duration": 1, "volume": 0.8})", 44100, 0.8f, 0.01f, 100},
      {R"({"recipe": "tone", "frequency": 100, "duration": 1, "volume": 0.8, "wave": "square"})", 44100, 0.8f, 1e-5f, 100},
      {R"({"recipe": "tone", "frequency": 100, "duration": 1, "volume": 0.8, "wave": "triangle"})", 44100, 0.8f, 0.01f, 100},
      {R"({"recipe": "tone", "frequency": 100, "duration": 1, "volume": 0.8, "wave": "saw"})", 44100, 0.8f, 0.01f, 100},
      {R"({"recipe": "tone", "frequency": 1000, "duration": 0.25, "volume": 1, "attack": 0, "release": 0})", 11025, 1,
       1e-3f, 250},
      // Half a second sweeping 200 -> 800 Hz geometrically passes 200 * 3 / ln 4 / 2 cycles.
      {R"({"recipe": "chirp", "from": 200, "to": 800, "duration": 0.5, "volume": 0.6})", 22050, 0.6f, 0.01f, 216},
      {R"({"recipe": "noise", "duration": 1, "decay": 0.2, "volume": 0.7})", 44100, 0.7f, 1e-5f, -1},
      {R"({"recipe": "noise", "duration": 0.5, "lowpass": 300, "volume": 0.9})", 22050, 0.9f, 1e-5f, -1},
      {R"({"recipe": "sequence", "notes": [[100, 0.5], [0, 0.25], [200, 0.5]], "volume": 0.4})", 55125, 0.4f, 0.01f, 150},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.recipe);
    json recipe = json::parse(c.recipe);
    auto clip = MakeSoundAsset("s", &recipe);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->samples(), c.samples);
    EXPECT_NEAR(clip->length(), c.samples / 44100.0f, 1e-6f);
    EXPECT_NEAR(Peak(*clip), c.peak, c.peakTolerance);
    // The tolerance above works both ways, but a clip may fall short of its volume and not go over
    // it, so the upper side is checked again with almost no slack.
    EXPECT_LE(Peak(*clip), c.peak + 1e-6f);
    if (c.cycles >= 0) {
      // Two cycles of slack cover the crossings lost at the ends of the clip.
      EXPECT_NEAR(UpCrossings(clip->data(), 0, clip->data().size()), c.cycles, 2);
    }
  }
}

TEST(SoundRecipes, ShapesInTime) {
  Engine eng;  // the assets are an engine's
  json tone = json::parse(R"({"recipe": "tone", "frequency": 440, "duration": 0.5, "attack": 0.1, "release": 0.1})");
  auto t = MakeSoundAsset("s", &tone);
  EXPECT_EQ(t->data().front(), 0.0f) << "the attack starts from silence";
  EXPECT_LT(std::fabs(t->data().back()), 1e-3f) << "the release ends in silence";

  json chirp = json::parse(R"({"recipe": "chirp", "from": 200, "to": 2000, "duration": 1, "attack": 0, "release": 0})");
  auto c = MakeSoundAsset("s", &chirp);
  // Compares the last tenth of a second with the first. With the pitch rising geometrically from
  // 200 to 2000 Hz these hold about 179 and 22 cycles, so a factor of 4 leaves plenty of room.
  EXPECT_GT(UpCrossings(c->data(), 39690, 44100), 4 * UpCrossings(c->data(), 0, 4410)) << "pitch rises";

  json seq = json::parse(R"({"recipe": "sequence", "notes": [[440, 0.1], [0, 0.1], [440, 0.1]]})");
  auto s = MakeSoundAsset("s", &seq);
  float rest = 0;
  // The middle note, with a frequency of 0, fills samples 4410 to 8819, the second tenth of a
  // second. It must be exactly silent, with no tail of the note before it.
  for (size_t i = 4410; i < 8820; ++i) rest = std::max(rest, std::fabs(s->data()[i]));
  EXPECT_EQ(rest, 0.0f);

  json boom = json::parse(R"({"recipe": "noise", "duration": 1, "decay": 0.1})");
  auto b = MakeSoundAsset("s", &boom);
  // Sums the squares over a tenth of a second. The start may be at most 39690, as 39690 + 4410
  // reaches the last sample of this one-second clip.
  auto energy = [&](size_t from) {
    double e = 0;
    for (size_t i = from; i < from + 4410; ++i) e += b->data()[i] * b->data()[i];
    return e;
  };
  EXPECT_GT(energy(0), 100 * energy(39690)) << "the noise decays";

  auto click = MakeSoundAsset("click", nullptr);
  EXPECT_LT(click->length(), 0.1f);
  EXPECT_GT(Peak(*click), 0.1f);
}

TEST(SoundRecipes, NoiseIsTheSameEveryTime) {
  json a = json::parse(R"({"recipe": "noise", "duration": 0.2})");
  json b = json::parse(R"({"recipe": "noise", "duration": 0.2, "seed": 99})");
  // The first recipe names no seed, so the default one must be fixed, and not taken from a clock,
  // for two makings to agree.
  EXPECT_EQ(MakeSoundAsset("s", &a)->data(), MakeSoundAsset("s", &a)->data());
  EXPECT_NE(MakeSoundAsset("s", &a)->data(), MakeSoundAsset("s", &b)->data());
}

TEST(AudioClip, SetAndGetData) {
  auto clip = AudioClip::Create("c", 4, 2, 8000);
  EXPECT_EQ(clip->name, "c");
  // Length counts frames and not single values: 4 / 8000 = 0.0005 seconds, whatever the number of
  // channels.
  EXPECT_FLOAT_EQ(clip->length(), 0.0005f);
  // The offset is in frames. Frame 3 of two channels starts at value 6, so 0.5 and -2 land on the
  // last two places, the latter clamped to -1, and the other pair would be frame 4.
  EXPECT_TRUE(clip->SetData({0.5f, -2.0f, 0.25f, 0.75f}, 3)) << "the frame past the end is dropped";
  EXPECT_EQ(clip->data(), (std::vector<float>{0, 0, 0, 0, 0, 0, 0.5f, -1.0f}));
  // Filled with 9 so that the zeros expected below show that the places past the clip's end were
  // written and not left alone.
  std::vector<float> out(4, 9.0f);
  EXPECT_TRUE(clip->GetData(out, 3));
  EXPECT_EQ(out, (std::vector<float>{0.5f, -1.0f, 0, 0}));
  EXPECT_FALSE(clip->SetData({1}, 0)) << "half a frame";
  // Frame 4 is one past the last, so there is nothing to read and the call reports failure.
  EXPECT_FALSE(clip->GetData(out, 4));
  EXPECT_THROW(AudioClip::Create("c", 0, 1, 44100), std::invalid_argument);
}

TEST(AudioClip, ValuesMadeOnFirstReadFitTheClipOnce) {
  int made = 0;
  // The maker returns too many values here and too few in the next clip, and both must be made to
  // fit the declared length.
  AudioClip longer(2, 1, 8000, [&] { ++made; return std::vector<float>{0.5f, 3, 7}; });
  AudioClip shorter(3, 1, 8000, [&] { ++made; return std::vector<float>{-2}; });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(longer.data(), (std::vector<float>{0.5f, 1})) << "clamped, the extra value dropped";
  EXPECT_EQ(shorter.data(), (std::vector<float>{-1, 0, 0})) << "the missing ones silent";
  longer.data();
  // Three reads but two makings, one per clip: the second read of the longer clip uses the stored
  // values.
  EXPECT_EQ(made, 2);
  // A write before the first read lands on the made values.
  AudioClip written(2, 1, 8000, [] { return std::vector<float>{0.25f, 0.25f}; });
  EXPECT_TRUE(written.SetData({0.5f}, 1));
  EXPECT_EQ(written.data(), (std::vector<float>{0.25f, 0.5f}));
}

// ---- errors and the registry ----

struct BadCase {
  // A plain function pointer needs exactly this return type, so the makers, which return more
  // specific pointers, are reached through the small wrappers below.
  std::shared_ptr<Asset> (*make)(const std::string&, const json*);
  const char* recipe;
  // Pieces of text that must all be in the message, so its wording may change around them.
  std::vector<const char*> says;
};

std::shared_ptr<Asset> Tex(const std::string& n, const json* r) { return MakeTextureAsset(n, r); }
std::shared_ptr<Asset> Msh(const std::string& n, const json* r) { return MakeMeshAsset(n, r); }
std::shared_ptr<Asset> Snd(const std::string& n, const json* r) { return MakeSoundAsset(n, r); }

TEST(AssetRecipes, BadRecipesSayWhatIsWrong) {
  const BadCase cases[] = {
      {Tex, R"("checker")", {"expected a recipe object"}},
      {Tex, R"({"color": [1, 1, 1]})", {"missing 'recipe'", "solid, gradient, checker, shape"}},
      {Tex, R"({"recipe": "plaid"})", {"'recipe'", "\"plaid\""}},
      {Tex, R"({"recipe": "solid", "size": [0, 4]})", {"'size'", "1 to 4096", "[0,4]"}},
      {Tex, R"({"recipe": "solid", "size": [4097, 4]})", {"'size'", "1 to 4096"}},
      {Tex, R"({"recipe": "solid", "size": [4.5, 4]})", {"'size'", "whole numbers"}},
      {Tex, R"({"recipe": "solid", "size": "big"})", {"'size'"}},
      {Tex, R"({"recipe": "solid", "color": [255, 0, 0]})", {"'color'", "from 0 to 1"}},
      {Tex, R"({"recipe": "solid", "color": "red"})", {"'color'"}},
      {Tex, R"({"recipe": "solid", "colour": [1, 0, 0]})", {"unknown field 'colour'", "color"}},
      {Tex, R"({"recipe": "gradient", "direction": "diagonal"})", {"'direction'", "vertical, horizontal, radial"}},
      {Tex, R"({"recipe": "checker", "cells": 0})", {"'cells'"}},
      {Tex, R"({"recipe": "shape"})", {"missing 'shape'", "circle"}},
      {Tex, R"({"recipe": "shape", "shape": "hexagon"})", {"'shape'", "hexagon"}},
      {Tex, R"({"recipe": "shape", "shape": "ring", "thickness": 0})", {"'thickness'"}},
      {Tex, R"({"recipe": "shape", "shape": "circle", "radius": 3})", {"unknown field 'radius'"}},
      {Tex, R"({"recipe": "solid", "filter": "smooth"})", {"'filter'", "point, bilinear"}},
      {Msh, R"({"recipe": "torus"})", {"'recipe'", "torus", "cube"}},
      {Msh, R"({"recipe": "capsule", "height": 0.5, "radius": 0.5})", {"'height'", "twice 'radius'"}},
      {Msh, R"({"recipe": "sphere", "segments": 2})", {"'segments'", "4 to 256"}},
      {Msh, R"({"recipe": "cube", "size": [1, 1]})", {"'size'", "3 numbers"}},
      {Snd, R"({"recipe": "tone", "duration": 0})", {"'duration'", "60"}},
      {Snd, R"({"recipe": "tone", "duration": 61})", {"'duration'"}},
      {Snd, R"({"recipe": "tone", "duration": "long"})", {"'duration'", "\"long\""}},
      {Snd, R"({"recipe": "tone", "wave": "noise"})", {"'wave'", "sine, square, triangle, saw"}},
      {Snd, R"({"recipe": "tone", "volume": 2})", {"'volume'", "0 to 1"}},
      {Snd, R"({"recipe": "sequence"})", {"missing 'notes'"}},
      {Snd, R"({"recipe": "sequence", "notes": [[440, 0.1], [440]]})", {"'notes'[1]", "[[hz, seconds]"}},
      {Snd, R"({"recipe": "sequence", "notes": [[440, 40], [440, 30]]})", {"'notes'", "60 seconds"}},
      {Snd, R"({"recipe": "tone", "restartWindow": -0.1})", {"'restartWindow'", "0 to 10"}},
      {Snd, R"({"recipe": "tone", "restartWindow": "soon"})", {"'restartWindow'", "\"soon\""}},
  };
  for (const BadCase& c : cases) {
    // The recipe's text labels any failure, since the asset name is the same "x" in all cases.
    SCOPED_TRACE(c.recipe);
    json recipe = json::parse(c.recipe);
    try {
      c.make("x", &recipe);
      // Reached only if nothing was thrown. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
      for (const char* s : c.says) EXPECT_NE(std::string(e.what()).find(s), std::string::npos) << e.what();
    }
  }
}

class AssetRegistry : public testing::Test {
 protected:
  // A member, so it exists before SetUp runs and until after TearDown, both of which use the
  // registry.
  Engine eng_;  // holds the registry
  void SetUp() override {
    RegisterBuiltinAssetKinds();
    // Registering the kinds a second time must do no harm, and each test of this fixture runs
    // through it.
    RegisterBuiltinAssetKinds();
    Assets::Clear();
  }
  void TearDown() override {
    Assets::Clear();
    // Empty when the test made no folder. Links are removed as links, so the shipped folders that
    // some tests link into this one are not emptied.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Writes the manifest into a fresh folder and returns its path. Call it at most once per test:
  // dir_ keeps only the last folder, and TearDown removes only that one.
  std::string Folder(const std::string& manifest) {
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("assets_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "level.assets.json") << manifest;
    return dir_.string();
  }
  std::filesystem::path dir_;
};

// Every entry of every shipped manifest makes, and what it makes matches its recipe.
TEST_F(AssetRegistry, ShippedManifestsAndBuiltinsAllMake) {
  const std::string folder = std::string(TILTWAY_SOURCE_DIR) + "/assets";
  Assets::AddFolder(folder);
  std::map<std::string, int> checked;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (!file.path().string().ends_with(".assets.json")) continue;
    const json manifest = ReadJsonFile(file.path().string());
    for (const auto& [kind, entries] : manifest.items()) {
      for (const auto& [name, recipe] : entries.items()) {
        const std::string path = kind + "/" + name;
        SCOPED_TRACE(file.path().filename().string() + ": " + path);
        std::shared_ptr<Asset> asset;
        // An entry that cannot be made ends the test at once, as the checks below need the asset.
        ASSERT_NO_THROW(asset = Assets::Get(path));
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->assetPath(), path);
        EXPECT_EQ(asset->kind(), kind);
        if (kind == "texture") {
          // The cast is not checked at run time; it relies on the manifest's kind deciding which
          // type is made.
          auto tex = std::static_pointer_cast<Texture2D>(asset);
          if (recipe.contains("size")) {
            EXPECT_EQ(tex->width(), recipe["size"][0].get<int>());
            EXPECT_EQ(tex->height(), recipe["size"][1].get<int>());
          }
          EXPECT_EQ(tex->GetPixels32().size(), static_cast<size_t>(tex->width() * tex->height()));
        } else if (kind == "mesh") {
          auto mesh = std::static_pointer_cast<Mesh>(asset);
          EXPECT_GT(mesh->vertexCount(), 0);
          EXPECT_FALSE(mesh->triangles().empty());
          const Vector3 size = mesh->bounds().size();
          if (recipe.value("recipe", "") == "cube" && recipe.contains("size")) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], recipe["size"][i].get<float>(), 1e-4f) << i;
          } else if (recipe.value("recipe", "") == "sphere") {
            // A sphere without a radius is checked against a default of 0.5, which is a size of 1.
            EXPECT_NEAR(size.x, 2 * recipe.value("radius", 0.5f), 1e-3f);
          }
        } else if (kind == "material") {
          auto material = std::static_pointer_cast<Material>(asset);
          ASSERT_TRUE(material->shader());
          EXPECT_EQ(material->shader()->name, recipe["shader"].get<std::string>());
          // A material may leave its properties out, and the empty object then makes the loop
          // below do nothing.
          const json properties = recipe.contains("properties") ? recipe["properties"] : json::object();
          for (const auto& [property, value] : properties.items()) {
            EXPECT_TRUE(material->HasProperty(property)) << property;
            if (property == "_Color") {
              const Color c = material->GetColor(property);
              EXPECT_NEAR(c.r, value[0].get<float>(), 1e-5f);
              EXPECT_NEAR(c.g, value[1].get<float>(), 1e-5f);
              EXPECT_NEAR(c.b, value[2].get<float>(), 1e-5f);
            }
          }
        } else if (kind == "sound") {
          auto clip = std::static_pointer_cast<AudioClip>(asset);
          EXPECT_GT(clip->samples(), 0);
          // -1 stands for a recipe without a duration, for which the length is not checked unless
          // it has notes.
          float expected = recipe.value("duration", -1.0f);
          if (recipe.contains("notes")) {
            expected = 0;
            // A note is a pair of frequency and seconds, so the length of a sequence is the sum of
            // the second numbers.
            for (const auto& note : recipe["notes"]) expected += note[1].get<float>();
          }
          if (expected > 0) {
            EXPECT_NEAR(clip->length(), expected, 0.002f);
          }
        }
        ++checked[kind];
      }
    }
  }
  // Without these counts the test would pass with an empty folder or with manifests that lack a
  // kind.
  for (const char* kind : {"texture", "mesh", "material", "sound"}) EXPECT_GT(checked[kind], 0) << kind;
  for (const char* path : {"texture/white", "texture/black", "texture/checker", "mesh/cube", "mesh/sphere",
                           "mesh/capsule", "mesh/cylinder", "mesh/plane", "mesh/quad", "sound/click"})
    EXPECT_NO_THROW(Assets::Get(path)) << path;
  // Only the game's hurt sound, which every obstacle sounds at a run's end, holds back restarts.
  EXPECT_FLOAT_EQ(Assets::Get<AudioClip>("hurt")->restartWindow, 0.1f);
  EXPECT_FLOAT_EQ(Assets::Get<AudioClip>("smash")->restartWindow, 0.0f);
  auto circle = Assets::Get<Texture2D>("white_circle");
  EXPECT_EQ(circle->name, "white_circle");
  EXPECT_EQ(circle->assetPath(), "texture/white_circle");
  // The same pointer must come back, so everyone who asks for an asset shares one object and sees
  // changes made to it.
  EXPECT_EQ(circle.get(), Assets::Get<Texture2D>("white_circle").get()) << "made once";
}

TEST_F(AssetRegistry, ABadEntryNamesItsManifest) {
  Assets::AddFolder(Folder(R"({"texture": {"fine": {"recipe": "solid"}, "broken": {"recipe": "solid", "size": [0, 0]}}})"));
  // A broken entry must not spoil its neighbours in the same manifest.
  EXPECT_NO_THROW(Assets::Get("texture/fine"));
  try {
    Assets::Get("texture/broken");
    ADD_FAILURE() << "no error";
  } catch (const AssetError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("texture/broken"), std::string::npos) << what;
    // The full path of the manifest is expected, together with the asset's path and the faulty
    // field, so that the entry can be found from the message alone.
    EXPECT_NE(what.find((dir_ / "level.assets.json").string()), std::string::npos) << what;
    EXPECT_NE(what.find("'size'"), std::string::npos) << what;
  }
  try {
    // This name is in no manifest and is no built-in either, which calls for a different message.
    Assets::Get("mesh/teapot");
    ADD_FAILURE() << "no error";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("no such built-in"), std::string::npos) << e.what();
  }
}


TEST_F(AssetRegistry, ReferenceCyclesAndMisplacedEntriesAreNamed) {
  const std::string folder = Folder(R"({
    "material": {
      "self": {"shader": "unlit_texture", "properties": {"_MainTex": {"asset": "material/self"}}},
      "ping": {"shader": "unlit_texture", "properties": {"_MainTex": {"asset": "material/pong"}}},
      "pong": {"shader": "unlit_texture", "properties": {"_MainTex": {"asset": "material/ping"}}}
    },
    "shader": {"lit": {"passes": 2}}
  })");
  // The materials name a shader, and the temporary folder has none of its own, so the shipped ones
  // are linked in.
  std::filesystem::create_directory_symlink(std::string(TILTWAY_SOURCE_DIR) + "/assets/shaders", dir_ / "shaders");
  Assets::AddFolder(folder);
  struct Case {
    const char* path;
    std::vector<std::string> says;
  };
  const std::string manifest = (dir_ / "level.assets.json").string();
  // The cycle is spelled out in the order it was followed and ends on the asset it began with, for
  // a material that refers to itself as well as for a pair.
  for (const Case& c : {Case{"material/self", {"reference cycle: material/self -> material/self"}},
                        Case{"material/ping", {"reference cycle: material/ping -> material/pong -> material/ping"}},
                        Case{"shader/lit", {manifest, "a manifest cannot make one"}},
                        Case{"material/elsewhere", {"no manifest", "has a recipe for it", "no file"}}}) {
    SCOPED_TRACE(c.path);
    try {
      Assets::Get(c.path);
      ADD_FAILURE() << "made";
    } catch (const AssetError& e) {
      for (const std::string& s : c.says) EXPECT_NE(std::string(e.what()).find(s), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("shaders/lit.glsl"), std::string::npos) << "a file that does not exist";
    }
  }
}

TEST_F(AssetRegistry, AChainOfReferencesTooLongIsRefused) {
  // Material m0 refers to m1 and so on up to m40, which refers to nothing. The chain has no cycle,
  // so only the limit on depth can refuse it.
  json materials = json::object();
  for (int i = 0; i < 40; ++i)
    materials["m" + std::to_string(i)] = {{"shader", "unlit_texture"},
                                          {"properties", {{"_MainTex", {{"asset", "material/m" + std::to_string(i + 1)}}}}}};
  materials["m40"] = {{"shader", "unlit_texture"}};
  Assets::AddFolder(Folder(json{{"material", materials}}.dump()));
  std::filesystem::create_directory_symlink(std::string(TILTWAY_SOURCE_DIR) + "/assets/shaders", dir_ / "shaders");
  try {
    Assets::Get("material/m0");
    ADD_FAILURE() << "made";
  } catch (const AssetError& e) {
    const std::string what = e.what();
    // A search limited to position 0 checks how the message begins: the asset that was asked for
    // comes first, not the deep one where the limit was hit.
    EXPECT_EQ(what.rfind("asset 'material/m0' in ", 0), 0u) << what;
    EXPECT_NE(what.find(": references nested more than 32 deep: material/m0 -> material/m1 -> "), std::string::npos)
        << what;
    EXPECT_EQ(what.find("/properties"), std::string::npos) << "each asset is named once: " << what;
  }
}

TEST_F(AssetRegistry, EveryShippedRecipeNumberCanBeExtreme) {
  // Each number of each shipped recipe at the ends of its range is made or refused with an
  // asset error, never crashed on.
  const std::string shipped = std::string(TILTWAY_SOURCE_DIR) + "/assets";
  // The manifest here is empty. The folder only brings in the linked shaders and skins, while the
  // entry under test is added in memory further down.
  const std::string folder = Folder("{}");
  std::filesystem::create_directory_symlink(shipped + "/shaders", dir_ / "shaders");
  std::filesystem::create_directory_symlink(shipped + "/skins", dir_ / "skins");
  for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
    if (!entry.path().string().ends_with(".assets.json")) continue;
    const json manifest = ReadJsonFile(entry.path().string());
    for (auto& [kind, entries] : manifest.items())
      for (auto& [name, recipe] : entries.items()) {
        // Paths to the recipe's numbers, found directly in a field, in an array, or in an array
        // within an array. A note list [[440, 0.1]] gives /notes/0/0 and /notes/0/1.
        std::vector<json::json_pointer> numbers;
        for (auto& [key, value] : recipe.items()) {
          if (value.is_number()) numbers.push_back(json::json_pointer("/" + key));
          if (value.is_array())
            for (size_t i = 0; i < value.size(); ++i) {
              if (value[i].is_number()) numbers.push_back(json::json_pointer("/" + key) / i);
              if (value[i].is_array())
                for (size_t k = 0; k < value[i].size(); ++k) numbers.push_back(json::json_pointer("/" + key) / i / k);
            }
        }
        // Changes one number at a time. The values are zero, minus one, the ends of a 32-bit int,
        // and 1e38 with either sign, close to the limit of a float.
        for (const auto& at : numbers)
          for (const json& extreme : {json(0), json(-1), json(1e38), json(-1e38), json(2147483647), json(-2147483648LL)}) {
            SCOPED_TRACE(kind + "/" + name + at.to_string() + " = " + extreme.dump());
            json variant = recipe;
            variant[at] = extreme;
            // The variants share one name, so the registry is emptied first; an asset made from an
            // earlier variant must not answer for this one.
            Assets::Clear();
            Assets::AddFolder(folder);
            Assets::AddManifest(json{{kind, {{name, variant}}}}, "sweep.assets.json");
            try {
              // Being made and being refused with an AssetError are both fine. Any other exception
              // escapes and fails the test.
              Assets::Get(kind + "/" + name);
            } catch (const AssetError&) {
            }
          }
      }
  }
}

}  // namespace
}  // namespace engine
