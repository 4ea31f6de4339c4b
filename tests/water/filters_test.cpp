// The filters, each doing its visible job on a small fixed picture offscreen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "water/single_pass_filters.h"
#include "water/multi_pass_filters.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_primitives.h"
#include "engine/io/assets.h"
#include "render/render_support.h"

using namespace engine;
using namespace game;
using engine::testing_render::Near;

namespace {

// Feeds small computed pictures through the image filters and checks chosen pixels of the result.
// Picture draws a function of the pixel into source and makes a dest of the same size, Filter adds
// a filter component to a shared holder object, Run calls its OnRenderImage once, and Out reads a
// pixel back. Picture therefore has to come before Run, and filters that carry state from run to
// run are run repeatedly. Ambient occlusion is tested differently: the filter sits on a camera,
// and rendered frames with and without it are compared.
constexpr int kW = 64, kH = 64;

struct FilterTest : testing_render::GlTest {
  std::shared_ptr<RenderTexture> source, dest;
  GameObject* holder = nullptr;

  void SetUp() override {
    GlTest::SetUp();
    // A skip in the base SetUp only returns from that function, so this one has to stop by itself
    // before it creates objects.
    if (IsSkipped()) return;
    holder = GameObject::Create("Filters");
  }
  // A picture drawn from a function of the pixel, as the source of the filter.
  void Picture(const std::function<Color32(int, int)>& f, int w = kW, int h = kH) {
    auto tex = std::make_shared<Texture2D>(w, h);
    std::vector<Color32> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = f(x, y);
    tex->SetPixels32(std::move(px));
    // Point sampling keeps the pixels exact in the copy, with no blending across the hard edges
    // the tests measure.
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    // Both targets are made anew on each call, so a picture of another size gets targets to match,
    // and dest must not be read until a filter has run again.
    source = std::make_shared<RenderTexture>(w, h, 0);
    dest = std::make_shared<RenderTexture>(w, h, 0);
    Graphics::Blit(tex.get(), source.get());
    pictureTexture = tex;
  }
  template <class F>
  F* Filter(const char* shader) {
    F* f = holder->AddComponent<F>();
    // Only filters derived from SimpleFilterBase get their shader here; for other types the
    // argument goes unused, and tests of filters with several shaders add the component and set
    // them one by one.
    if constexpr (std::is_base_of_v<SimpleFilterBase, F>) f->shader = Assets::Get<Shader>(shader);
    return f;
  }
  void Run(ScriptComponent* filter) { filter->OnRenderImage(source.get(), dest.get()); }
  // Reads back the whole target for one pixel. The row length comes from dest rather than kW, so
  // it also holds for larger pictures.
  Color32 Out(int x, int y) const { return dest->ReadPixels()[static_cast<size_t>(y * dest->width() + x)]; }
  // One texel for each 8-bit brightness. Clamp keeps a lookup at either end from blending with the
  // texel at the opposite end.
  static std::shared_ptr<Texture2D> Ramp(const std::function<Color32(int)>& f) {
    auto t = std::make_shared<Texture2D>(256, 1);
    std::vector<Color32> px;
    for (int i = 0; i < 256; ++i) px.push_back(f(i));
    t->SetPixels32(std::move(px));
    t->wrapMode = TextureWrapMode::Clamp;
    t->Apply();
    return t;
  }
  static std::shared_ptr<Shader> S(const char* name) { return Assets::Get<Shader>(name); }
  std::shared_ptr<Texture2D> pictureTexture;
};

// Narrows to 8 bits, so a value outside 0 to 255 would wrap around. Callers keep within it: x * 4
// ends at 252 for x = 63.
auto Grey = [](int v) { return Color32(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 255); };

TEST_F(FilterTest, RampsRecolourByBrightness) {
  Picture([](int x, int) { return Grey(x * 4); });
  auto* ramp = Filter<RampFilter>("filters/ramp");
  ramp->rampTexture = Ramp([](int i) { return Grey(255 - i); });  // an inverting ramp
  Run(ramp);
  // For example, x = 32 goes in as 128 and comes out of the inverting ramp as 127, give or take 4.
  for (int x : {4, 32, 60}) EXPECT_TRUE(Near(Out(x, 10), Grey(255 - x * 4), 4)) << x;

  Picture([](int, int) { return Color32(255, 0, 0, 255); });
  auto* grey = Filter<RampGreyFilter>("filters/ramp_grey");
  grey->rampTexture = Ramp([](int i) { return Color32(static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i), 255); });
  Run(grey);
  EXPECT_TRUE(Near(Out(5, 5), Color32(76, 0, 179), 4));  // red is 0.299 grey
  // The offset shifts the lookup along the ramp: 0.299 + 0.2 = 0.499, which lands on texel 127
  // with red 127 and blue 128.
  grey->rampOffset = 0.2f;
  Run(grey);
  EXPECT_TRUE(Near(Out(5, 5), Color32(127, 0, 128), 4));
}

TEST_F(FilterTest, SquaredThresholdOutlinesOnlyStepsAboveTheThreshold) {
  // A soft ramp on the left (steps of 4 per pixel), a hard step to white at x = 48.
  Picture([](int x, int) { return x < 48 ? Grey(x * 2) : Grey(255); });
  auto* f = Filter<SquaredThresholdFilter>("filters/squared_threshold");
  Run(f);
  EXPECT_TRUE(Near(Out(20, 10), Grey(40), 2));    // a difference of 0.03 stays
  // Pixel 47 holds 94 and pixel 48 holds 255, a jump of 161, or 0.63 of the full range.
  EXPECT_TRUE(Near(Out(48, 10), Grey(0), 2));     // the step is outlined
  EXPECT_TRUE(Near(Out(56, 10), Grey(255), 2));
  f->threshold = 0.9f;  // 0.81 squared: the step of 0.63 is no edge any more
  Run(f);
  EXPECT_TRUE(Near(Out(48, 10), Grey(255), 2));
}

TEST_F(FilterTest, PlainFilterTonesSepia) {
  // The three channels go in equal, so any gap between them in the output was put there by the
  // filter.
  Picture([](int, int) { return Grey(128); });
  Run(Filter<PlainFilter>("filters/plain"));
  const Color32 c = Out(5, 5);
  EXPECT_GT(c.r, c.g + 20);
  EXPECT_GT(c.g, c.b + 20);
}

// Quadrants: bottom-left red, bottom-right green, top-right blue, top-left white.
Color32 Quadrant(int x, int y) {
  // Row 0 is the bottom of the picture, so the lower half is y below 32.
  if (y < kH / 2) return x < kW / 2 ? Color32(255, 0, 0, 255) : Color32(0, 255, 0, 255);
  return x < kW / 2 ? Color32(255, 255, 255, 255) : Color32(0, 0, 255, 255);
}

TEST_F(FilterTest, SwirlAndVortexTurnThePictureAboutTheCentreByTheAngle) {
  struct Case {
    bool swirl;
    float angle;
    Color32 topRight;  // what the pixel just above and right of the centre shows
  };
  const Case cases[] = {
      {true, 90, Color32(0, 255, 0, 255)},    // turned a quarter anticlockwise: green comes up
      {false, 90, Color32(0, 255, 0, 255)},
      {true, -90, Color32(255, 255, 255, 255)},  // the other way: white comes round
      {false, 180, Color32(255, 0, 0, 255)},  // half a turn: the opposite quadrant
  };
  Picture(Quadrant);
  for (const Case& c : cases) {
    ScriptComponent* f = nullptr;
    if (c.swirl) {
      auto* s = Filter<SwirlFilter>("filters/swirl");
      s->angle = c.angle;
      s->radius = Vector2(0.5f, 0.5f);
      f = s;
    } else {
      auto* v = Filter<VortexFilter>("filters/vortex");
      v->angle = c.angle;
      v->radius = Vector2(0.5f, 0.5f);
      f = v;
    }
    Run(f);
    // Two pixels from the centre at (32, 32) nearly the full angle applies. The pixel (62, 62) is
    // 30/64 = 0.47 away on each axis, about 0.66 in all, so it lies outside the radius of 0.5.
    EXPECT_TRUE(Near(Out(34, 34), c.topRight)) << c.swirl << " " << c.angle;
    EXPECT_TRUE(Near(Out(62, 62), Quadrant(62, 62))) << "beyond the radius nothing moves";
    EXPECT_TRUE(Near(Out(1, 1), Quadrant(1, 1)));
    // The cases share one holder, so each filter is removed before the next is added.
    Object::DestroyImmediate(f);
  }
}

TEST_F(FilterTest, BoxBlurSoftensAHardEdgeAndWithoutPassesIsTheQuarterSizeDownsample) {
  Picture([](int x, int) { return x < 32 ? Grey(0) : Grey(255); });
  auto* blur = holder->AddComponent<BoxBlurFilter>();
  blur->blurShader = S("filters/blur_cone");
  Run(blur);
  int between = 0;
  // Counts the columns around the edge at x = 32 that are neither near black nor near white, which
  // measures how wide the blurred ramp is.
  for (int x = 24; x < 40; ++x) between += (Out(x, 30).r > 30 && Out(x, 30).r < 225) ? 1 : 0;
  EXPECT_GE(between, 6);  // a soft ramp where the step was
  EXPECT_TRUE(Near(Out(2, 30), Grey(0), 3));
  EXPECT_TRUE(Near(Out(61, 30), Grey(255), 3));
  blur->iterations = 0;
  Run(blur);
  // Takes the second count off the first, so between now holds how many columns narrower the ramp
  // became: 10 soft columns and then 4 would leave 6.
  for (int x = 24; x < 40; ++x) between -= (Out(x, 30).r > 30 && Out(x, 30).r < 225) ? 1 : 0;
  EXPECT_GT(between, 3);  // no blur passes: a much narrower ramp
  EXPECT_TRUE(Near(Out(20, 30), Grey(0), 3));
}

TEST_F(FilterTest, GlowSpreadsLightAroundBrightThings) {
  // The lit block covers 29 to 35 on both axes, so the pixel at (32, 40) checked below starts out
  // black, five pixels away from it.
  Picture([](int x, int y) { return (std::abs(x - 32) < 4 && std::abs(y - 32) < 4) ? Grey(255) : Grey(0); });
  auto* glow = holder->AddComponent<GlowFilter>();
  glow->compositeShader = S("filters/glow_composite");
  glow->blurShader = S("filters/glow_blur");
  glow->downsampleShader = S("filters/glow_downsample");
  Run(glow);
  EXPECT_TRUE(Near(Out(32, 32), Grey(255), 3));
  EXPECT_GT(Out(32, 40).r, 12);  // dark before, lit by the glow now
  EXPECT_TRUE(Near(Out(2, 2), Grey(0), 3));
  // With the intensity at 0 the same pixel must be black again, which shows that its light came
  // from the glow.
  glow->glowIntensity = 0;
  Run(glow);
  EXPECT_TRUE(Near(Out(32, 40), Grey(0), 3));
}

TEST_F(FilterTest, AutoContrastEasesDarkPicturesUpAndBrightOnesDown) {
  auto* f = holder->AddComponent<AutoContrastFilter>();
  f->luminanceShader = S("filters/contrast_luminance");
  f->reduceShader = S("filters/contrast_reduce");
  f->adaptShader = S("filters/contrast_adapt");
  f->applyShader = S("filters/contrast_apply");
  f->adaptationSpeed = 0.5f;
  for (int v : {40, 230}) {
    // The two halves average to v, so 40 gives a picture of 20 and 60, and 230 one of 210 and 250.
    Picture([v](int x, int) { return Grey(x < 32 ? v - 20 : v + 20); });
    // The adaptation carries over from run to run and moves part of the way each time, so it needs
    // many runs to settle. The bright picture also starts from what the dark one left behind.
    for (int i = 0; i < 20; ++i) Run(f);
    const int out = (Out(10, 10).r + Out(50, 10).r) / 2;
    if (v < 128) EXPECT_GT(out, v + 30) << v;
    else EXPECT_LT(out, v - 30) << v;
  }
  EXPECT_EQ(f->lastReductions, 6);  // 64 x 64 to 1 x 1
  EXPECT_EQ(AutoContrastFilter::Halvings(64, 64), 6);
}

TEST_F(FilterTest, AutoContrastReducesA640By480PictureToOnePixel) {
  auto* f = holder->AddComponent<AutoContrastFilter>();
  f->luminanceShader = S("filters/contrast_luminance");
  f->reduceShader = S("filters/contrast_reduce");
  f->adaptShader = S("filters/contrast_adapt");
  f->applyShader = S("filters/contrast_apply");
  // 640 x 480 halves to 320 x 240, ... 5 x 3, 2 x 1, 1 x 1: nine halvings, each side never below 1.
  EXPECT_EQ(AutoContrastFilter::Halvings(640, 480), 9);
  EXPECT_EQ(AutoContrastFilter::Halvings(1, 1), 0);
  // The longer side decides the count: 1024 needs ten halvings, while the 2 reaches 1 after the
  // first and stays there.
  EXPECT_EQ(AutoContrastFilter::Halvings(1024, 2), 10);
  // The mean of the whole picture reaches the one pixel: half black, half white reads mid-grey.
  Picture([](int x, int) { return x < 320 ? Grey(0) : Grey(255); }, 640, 480);
  // At speed 1 a single run is enough to reach the new mean, and limits of 0 and 1 leave it
  // unclamped, so the adapted pixel can be compared with the picture's mean directly.
  f->adaptationSpeed = 1;
  f->limitMinimum = 0;
  f->limitMaximum = 1;
  Run(f);
  EXPECT_EQ(f->lastReductions, 9);
  // currentTarget is the index of the target the latest run wrote; the other one still belongs to
  // the run before.
  const Color32 adapted = f->adaptationTargets[f->currentTarget]->ReadPixels()[0];
  // About mid-grey: halving odd sides weighs their columns a little unevenly.
  EXPECT_NEAR(adapted.r, 128, 24);
  EXPECT_EQ(f->currentTarget, 1);
  Run(f);
  EXPECT_EQ(f->currentTarget, 0);  // the two targets in turn
}

TEST_F(FilterTest, MotionTrailAccumulatesEarlierPictures) {
  struct Case {
    float blurAmount;
    Color32 second;  // after red, then blue
  };
  // The second picture is the old one times the amount plus the new one times the rest: 0.5 gives
  // red 128 and blue 127. An amount of 1 is held to 0.92, giving red 235 and blue 20; unlimited,
  // it would never let a new picture show.
  for (const Case& c : {Case{0.5f, Color32(128, 0, 127)}, Case{1.0f, Color32(235, 0, 20)}, Case{0, Color32(0, 0, 255)}}) {
    auto* trail = Filter<MotionTrailFilter>("filters/motion_trail");
    trail->blurAmount = c.blurAmount;
    Picture([](int, int) { return Color32(255, 0, 0, 255); });
    Run(trail);
    EXPECT_TRUE(Near(Out(5, 5), Color32(255, 0, 0), 3));
    auto red = source;
    Picture([](int, int) { return Color32(0, 0, 255, 255); });
    Run(trail);
    EXPECT_TRUE(Near(Out(5, 5), c.second, 4)) << c.blurAmount;  // 1 acts as 0.92
    // The trail remembers earlier pictures, so each case needs a new filter or the last blue would
    // mix into its first red.
    Object::DestroyImmediate(trail);
  }
}

TEST_F(FilterTest, FilmGrainShakesPixelsWithinItsIntensity) {
  auto noise = std::make_shared<Texture2D>(32, 32);
  // A fixed seed gives the same noise on every run, so the statistical bounds below do not pass or
  // fail by chance.
  Random::InitState(7);
  std::vector<Color32> px;
  for (int i = 0; i < 32 * 32; ++i) px.push_back(Grey(Random::Range(0, 256)));
  noise->SetPixels32(px);
  noise->filterMode = FilterMode::Point;
  noise->Apply();
  auto flat = std::make_shared<Texture2D>(4, 4);
  // One value throughout, so this texture cannot add variation of its own to the spread measured
  // below.
  flat->SetPixels32(std::vector<Color32>(16, Grey(128)));
  flat->Apply();
  auto* grain = holder->AddComponent<FilmGrainFilter>();
  grain->rgbShader = S("filters/grain_rgb");
  grain->yuvShader = S("filters/grain_yuv");
  grain->grainTexture = noise;
  grain->scratchTexture = flat;
  Picture([](int, int) { return Grey(128); });
  struct Case {
    bool monochrome;
    float intensity;
  };
  for (const Case& c : {Case{true, 0.2f}, Case{false, 0.2f}, Case{true, 0}}) {
    grain->monochrome = c.monochrome;
    // Equal ends leave the intensity a single possible value, from which the bounds below are
    // worked out.
    grain->grainIntensityMin = grain->grainIntensityMax = c.intensity;
    Run(grain);
    double sum = 0, sq = 0;
    int maxStep = 0;
    for (const Color32& p : dest->ReadPixels()) {
      sum += p.g;
      sq += p.g * p.g;
      maxStep = std::max(maxStep, std::abs(p.g - 128));
    }
    // The spread is the root of the mean square less the squared mean, taken over 4096 pixels of
    // the green channel.
    const double n = kW * kH, mean = sum / n, sd = std::sqrt(sq / n - mean * mean);
    EXPECT_NEAR(mean, 128, 8) << c.monochrome;
    if (c.intensity > 0) {
      EXPECT_GT(sd, 8) << c.monochrome;
      // At intensity 0.2 the limit is 255 * 0.2 * 1.2 = 61 after the cut to an int, plus 2 for
      // rounding, so no pixel may move more than 63.
      EXPECT_LE(maxStep, static_cast<int>(255 * c.intensity * 1.2f) + 2) << c.monochrome;
    } else {
      EXPECT_LT(sd, 1.0);
    }
  }
}

using OcclusionTest = testing_render::GlTest;

TEST_F(OcclusionTest, AmbientOcclusionDarkensTheCreaseAndLeavesOpenFloorAlone) {
  GameObject* c = AddCamera({0, 2, -3}, Color::black());
  c->transform()->LookAt(Vector3(0, 0.6f, 2));
  auto white = testing_render::ColorMaterial("unlit_color", Color(0.8f, 0.8f, 0.8f));
  testing_render::AddMeshObject(CreatePlaneMesh(Vector2(10, 10), 4), white, Vector3(0, 0, 2));
  GameObject* wall = testing_render::AddMeshObject(CreateQuadMesh(Vector2(10, 6)), white, Vector3(0, 3, 2));
  (void)wall;
  // Taken before the filter is added, as the picture the shaded one is compared with.
  const auto plain = Frame();
  auto* ao = c->AddComponent<AmbientOcclusionFilter>();
  ao->shader = Assets::Get<Shader>("filters/ambient_occlusion");
  ao->radius = 0.6f;
  auto noise = std::make_shared<Texture2D>(4, 4);
  noise->Apply();
  ao->randomTexture = noise;
  Frame();
  ASSERT_TRUE(ao->supported);
  const auto shaded = Frame();
  // The crease: where the floor meets the wall at z = 2, on the screen's centre column.
  const Vector3 crease = c->GetComponent<Camera>()->WorldToScreenPoint(Vector3(0, 0.02f, 1.98f));
  // Floor two units in front of the wall, more than three times the radius, so the wall should not
  // darken it.
  const Vector3 open = c->GetComponent<Camera>()->WorldToScreenPoint(Vector3(0, 0, 0));
  const int cx = static_cast<int>(crease.x), cy = static_cast<int>(crease.y) - 1;
  EXPECT_LT(At(shaded, cx, cy).r + 25, At(plain, cx, cy).r);
  EXPECT_TRUE(Near(At(shaded, static_cast<int>(open.x), static_cast<int>(open.y)),
                   At(plain, static_cast<int>(open.x), static_cast<int>(open.y)), 12));
}

}  // namespace
