// Drawing through an offscreen GL 3.3 context: clears, light, culling, effects, immediate quads,
// the temporary pool and the depth texture.
#include <gtest/gtest.h>

#include <functional>

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/gui/gui.h"
#include "engine/render/camera.h"
#include "engine/render/gl_device.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen_image.h"
#include "engine/render/terrain.h"
#include "engine/render/texture2d.h"
#include "engine/io/assets.h"
#include "render/render_support.h"

namespace engine::testing_render {
namespace {

// Each call makes a new material, even for the same shader and colour. Tests that count material
// changes must therefore share the pointer between objects and not call this once per object.
std::shared_ptr<Material> MakeMaterial(const char* shader, const Color& color) {
  auto m = std::make_shared<Material>(Assets::Get<Shader>(shader));
  m->setColor(color);
  return m;
}

GameObject* AddMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, const Vector3& at) {
  GameObject* go = GameObject::Create("Mesh");
  go->transform()->setPosition(at);
  go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  go->AddComponent<MeshRenderer>()->setMaterial(std::move(mat));
  return go;
}

using RenderTest = GlTest;

// The two cameras stand in the same place with different backgrounds and no objects, so each
// pixel's colour tells which camera cleared it last.
TEST_F(RenderTest, ClearFlagsAndViewportRects) {
  // Camera A clears everything; B, drawn after it, covers the right half in its own way.
  struct Case {
    const char* name;
    CameraClearFlags flags;
    Color32 right;  // what the right half shows
  };
  const Case cases[] = {
      {"solid colour", CameraClearFlags::SolidColor, Color32(0, 255, 0)},
      {"depth only keeps the colour below", CameraClearFlags::Depth, Color32(255, 0, 0)},
      {"nothing keeps the colour below", CameraClearFlags::Nothing, Color32(255, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case adds two cameras of its own, so it starts on a new engine and not on top of the
    // previous case's cameras.
    NewEngine();
    AddCamera({0, 0, -5}, Color::red());
    auto* b = AddCamera({0, 0, -5}, Color::green())->GetComponent<Camera>();
    b->depth = 1;
    // The rect is in fractions of the screen: x from 0.5 with width 0.5 is pixels 32 to 63. The
    // sample at 54 lies inside it, and the one at 10 belongs to the first camera alone.
    b->rect = Rect(0.5f, 0, 0.5f, 1);
    b->clearFlags = c.flags;
    auto px = Frame();
    EXPECT_TRUE(Near(At(px, 10, 32), Color32(255, 0, 0)));
    EXPECT_TRUE(Near(At(px, 54, 32), c.right));
  }
}

TEST_F(RenderTest, SkyboxIsAGradientFromBottomToTop) {
  auto* cam = AddCamera({0, 0, 0}, Color::black())->GetComponent<Camera>();
  cam->clearFlags = CameraClearFlags::Skybox;
  RenderSettings::skyTop() = Color(0, 0, 1);
  RenderSettings::skyHorizon() = Color(1, 1, 1);
  RenderSettings::skyBottom() = Color(0, 0, 0);
  auto px = Frame();
  // The horizon and the top are both full blue, so blue cannot tell them apart. Red is the channel
  // that falls on the way up, while below the horizon all three channels fall towards black.
  Color32 top = At(px, 32, 63), middle = At(px, 32, 32), bottom = At(px, 32, 0);
  EXPECT_GT(middle.r, 225);               // the horizon runs through the middle
  EXPECT_LT(top.r, middle.r);             // bluer upwards
  EXPECT_GT(top.b, 200);
  EXPECT_LT(bottom.b, middle.b);          // darker downwards
}

TEST_F(RenderTest, ALitFaceIsBrighterThanTheFarSide) {
  AddCamera({0, 0, -4}, Color::black());
  GameObject* light = GameObject::Create("Light");
  light->AddComponent<Light>();
  RenderSettings::ambientLight() = Color(0.1f, 0.1f, 0.1f);
  AddMesh(CreateCubeMesh(Vector3::one()), MakeMaterial("lit", Color::white()), Vector3::zero());
  // The camera sees the cube's -z face. Light shining along +z hits it; along -z it hits the back.
  light->transform()->setRotation(Quaternion::LookRotation(Vector3(0, 0, 1)));
  Color32 lit = At(Frame(), 32, 32);
  light->transform()->setRotation(Quaternion::LookRotation(Vector3(0, 0, -1)));
  Color32 dark = At(Frame(), 32, 32);
  EXPECT_GT(lit.r, 200);
  // An ambient light of 0.1 on a white material gives 0.1 * 255 = 25.5, about 26. Anything clearly
  // brighter would mean that light from behind reaches this face.
  EXPECT_TRUE(Near(dark, Color32(26, 26, 26), 4));  // ambient only
}

TEST_F(RenderTest, CullingMaskHidesALayer) {
  auto* cam = AddCamera({0, 0, -4}, Color::black())->GetComponent<Camera>();
  GameObject* quad = AddMesh(CreateQuadMesh(Vector2(4, 4)), MakeMaterial("unlit_color", Color::yellow()), Vector3::zero());
  quad->layer = 8;
  struct Case {
    int mask;
    Color32 centre;
  };
  // A layer is one bit of the mask, so layer 8 is 1 << 8. The mask -1 has every bit set, ~(1 << 8)
  // lacks just this one, and 1 holds layer 0 alone, so the quad shows in the first and third
  // cases.
  const Case cases[] = {{-1, Color32(255, 255, 0)}, {~(1 << 8), Color32(0, 0, 0)}, {1 << 8, Color32(255, 255, 0)},
                        {1, Color32(0, 0, 0)}};
  for (const Case& c : cases) {
    cam->cullingMask = c.mask;
    EXPECT_TRUE(Near(At(Frame(), 32, 32), c.centre)) << "mask " << c.mask;
  }
}

TEST_F(RenderTest, OpaqueDrawsAreGroupedByMaterial) {
  AddCamera({0, 0, -20}, Color::black());
  auto mesh = CreateCubeMesh(Vector3::one() * 0.2f);
  std::shared_ptr<Material> mats[2] = {MakeMaterial("unlit_color", Color::red()), MakeMaterial("lit", Color::blue())};
  // Neighbours in creation order have different materials, so drawing in that order would switch
  // material at each of the 20 cubes, while grouping needs two switches. The cubes form a grid of
  // five columns and four rows, for example i = 7 gives x = 0, y = -1, and it all fits in the
  // view, as the count of 20 visible needs.
  for (int i = 0; i < 20; ++i) AddMesh(mesh, mats[i % 2], Vector3((i % 5) - 2.0f, (i / 5) - 2.0f, 0));
  Frame();
  EXPECT_EQ(renderer().stats().visible, 20);
  EXPECT_EQ(renderer().stats().materialChanges, 2);
}

TEST_F(RenderTest, AMaterialWithoutATextureDoesNotInheritTheLastOne) {
  AddCamera({0, 0, -4}, Color::black());
  auto black = std::make_shared<Texture2D>(2, 2);
  black->SetPixels32(std::vector<Color32>(4, Color32(0, 0, 0, 255)));
  black->Apply();
  auto textured = MakeMaterial("unlit_texture", Color::white());
  textured->setMainTexture(black);
  // This material never gets a texture. If the black one were still bound when it is drawn, green
  // times black would turn the right quad black.
  auto plain = MakeMaterial("unlit_texture", Color::green());
  AddMesh(CreateQuadMesh(Vector2(1, 4)), textured, Vector3(-1, 0, 0));
  AddMesh(CreateQuadMesh(Vector2(1, 4)), plain, Vector3(1, 0, 0));
  auto px = Frame();
  // At distance 4 one unit is about 14 pixels, so the quads are centred near pixels 18 and 46 and
  // both samples fall well inside them.
  EXPECT_TRUE(Near(At(px, 20, 32), Color32(0, 0, 0)));
  EXPECT_TRUE(Near(At(px, 44, 32), Color32(0, 255, 0)));
}

TEST_F(RenderTest, InvertMaterialPassesOverARenderTexture) {
  auto src = std::make_shared<RenderTexture>(kSize, kSize, 24);
  auto* cam = AddCamera({0, 0, -5}, Color(0.2f, 0.4f, 0.6f))->GetComponent<Camera>();
  // With a target texture the camera's picture lands in src and not in the window, which gives the
  // blits below a source of one known colour.
  cam->targetTexture = src;
  Frame();
  auto invert = std::make_shared<Material>(Assets::Get<Shader>("invert"));
  ASSERT_EQ(invert->passCount(), 2);
  struct Case {
    int pass;
    Color32 want;
  };
  // The source colour is (51, 102, 153) in bytes. Pass 0 takes each channel from 255, giving 204,
  // 153 and 102, while pass 1 ends in a grey with three equal channels.
  const Case cases[] = {{0, Color32(204, 153, 102)}, {1, Color32(92, 92, 92)}};
  for (const Case& c : cases) {
    RenderTexture dst(kSize, kSize, 0);
    Graphics::Blit(src.get(), &dst, invert.get(), c.pass);
    std::vector<Color32> px = dst.ReadPixels();
    ASSERT_EQ(px.size(), static_cast<size_t>(kSize * kSize));
    EXPECT_TRUE(Near(px[0], c.want)) << "pass " << c.pass;
    // Index 4096 / 2 + 32 = 2080 is row 32, column 32. Checking the middle as well as the first
    // pixel shows that the blit reaches beyond a corner.
    EXPECT_TRUE(Near(px[px.size() / 2 + kSize / 2], c.want)) << "pass " << c.pass;
    EXPECT_EQ(RenderTexture::active(), &dst);
  }
  // Each dst ended with its turn of the loop, though the blit had left it active. Clearing the
  // active target keeps that pointer from being carried on.
  RenderTexture::setActive(nullptr);
}

// An image effect on a camera: its OnRenderImage runs with the camera's picture.
class InvertEffect : public ScriptComponent {
  ENGINE_TYPE(InvertEffect, ScriptComponent)
 public:
  std::shared_ptr<Material> material;
  // The count matters because the picture alone could mislead: three inversions look the same as
  // one.
  int calls = 0;
  void OnRenderImage(RenderTexture* source, RenderTexture* destination) override {
    ++calls;
    Graphics::Blit(source, destination, material.get(), 0);
  }
};

TEST_F(RenderTest, ImageEffectsOnACameraTransformItsPicture) {
  GameObject* cam = AddCamera({0, 0, -5}, Color(0.2f, 0.4f, 0.6f));
  auto* effect = cam->AddComponent<InvertEffect>();
  effect->material = std::make_shared<Material>(Assets::Get<Shader>("invert"));
  cam->AddComponent<ScriptComponent>();  // the default passes the picture through
  auto px = Frame();
  EXPECT_EQ(effect->calls, 1);
  EXPECT_TRUE(Near(At(px, 5, 5), Color32(204, 153, 102)));
}

// Takes a target of its own, then fails before giving it back.
class FailingEffect : public ScriptComponent {
  ENGINE_TYPE(FailingEffect, ScriptComponent)
 public:
  void OnRenderImage(RenderTexture* source, RenderTexture*) override {
    // The returned target is kept nowhere, so once the exception leaves this method no code here
    // can release it. Whoever called the effect has to take it back, which the test checks after
    // each frame.
    RenderTexture::GetTemporary(source->width() / 2, source->height() / 2);
    throw std::runtime_error("out of ideas");
  }
};

TEST_F(RenderTest, AFailingEffectLeaksNoTargetAndItsErrorIsLoggedOnceWithACount) {
  GameObject* cam = AddCamera({0, 0, -5}, Color(0.2f, 0.4f, 0.6f));
  auto* effect = cam->AddComponent<FailingEffect>();
  Log::SetEcho(false);
  Log::TakeFrameLines();
  std::vector<std::string> lines;
  for (int f = 0; f < 35; ++f) {
    Frame();
    // Lines are gathered after each frame, so a repeat of the error in any of the 35 frames would
    // show up as a second entry.
    for (std::string& l : Log::TakeFrameLines()) lines.push_back(std::move(l));
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0u) << "frame " << f;
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("out of ideas"), std::string::npos);
  // Once it stops, one line says how often it came.
  effect->setEnabled(false);
  Frame();
  Frame();
  lines = Log::TakeFrameLines();
  Log::SetEcho(true);
  ASSERT_EQ(lines.size(), 1u);
  // The effect failed in 35 frames and the first failure was logged in full, which leaves 34 for
  // the summary. Changing the loop's length changes this number too.
  EXPECT_NE(lines[0].find("out of ideas (34 more times"), std::string::npos) << lines[0];
}

TEST_F(RenderTest, OrthographicImmediateQuad) {
  AddCamera({0, 0, -5}, Color::black());
  // The frame clears the window to black first. The quad is then drawn straight into that picture
  // and read back without another frame, which would clear it away.
  Frame();
  auto mat = MakeMaterial("unlit_color", Color::cyan());
  // The pass has to be set before the vertices are sent, because the immediate quad is drawn with
  // the shader and colour that are current.
  ASSERT_TRUE(mat->SetPass(0));
  GL::PushMatrix();
  // Replaces the matrices with a plain 0 to 1 square over the whole screen. The push before it and
  // the pop after it keep this from leaking into later drawing.
  GL::LoadOrtho();
  GL::Begin(GL::QUADS);
  GL::Vertex3(0.25f, 0.25f, 0);
  GL::Vertex3(0.25f, 0.75f, 0);
  GL::Vertex3(0.75f, 0.75f, 0);
  GL::Vertex3(0.75f, 0.25f, 0);
  GL::End();
  GL::PopMatrix();
  std::vector<uint8_t> rgba = window_->ReadPixels();
  // Rows count from the top here, unlike in At. The quad is symmetric about the middle, so the
  // samples hold either way up.
  auto at = [&](int x, int yFromTop) {
    const uint8_t* p = &rgba[static_cast<size_t>((yFromTop * kSize + x) * 4)];
    return Color32(p[0], p[1], p[2]);
  };
  // A quarter and three quarters of 64 pixels are 16 and 48. So (32, 32) and (18, 45) lie inside
  // the quad, and (10, 10) and (55, 55) outside.
  EXPECT_TRUE(Near(at(32, 32), Color32(0, 255, 255)));
  EXPECT_TRUE(Near(at(18, 45), Color32(0, 255, 255)));
  EXPECT_TRUE(Near(at(10, 10), Color32(0, 0, 0)));
  EXPECT_TRUE(Near(at(55, 55), Color32(0, 0, 0)));
}

TEST_F(RenderTest, DrawMeshNowUsesTheLastCamerasMatrices) {
  AddCamera({0, 0, -4}, Color::black());
  // This frame gives the direct draw below its camera: DrawMeshNow takes no camera and relies on
  // the matrices the last one left behind.
  Frame();
  auto mat = MakeMaterial("unlit_color", Color::magenta());
  ASSERT_TRUE(mat->SetPass(0));
  auto quad = CreateQuadMesh(Vector2(1, 1));
  Graphics::DrawMeshNow(*quad, Matrix4x4::Translate(Vector3(1, 0, 0)));
  std::vector<uint8_t> rgba = window_->ReadPixels();
  auto at = [&](int x, int yFromTop) {
    const uint8_t* p = &rgba[static_cast<size_t>((yFromTop * kSize + x) * 4)];
    return Color32(p[0], p[1], p[2]);
  };
  // One unit right, four units away: 1 / (4 tan 30) of the half-width right of the centre.
  const int right = 32 + static_cast<int>(32 / (4 * std::tan(Mathf::Deg2Rad * 30)));
  // The offset is 32 / 2.309, cut to 13, so the sample is at 45, inside a quad that covers about
  // 39 to 53. If the translation were ignored the quad would end near 39 and this pixel would stay
  // black. The mirrored sample at 19 catches a flipped x axis.
  EXPECT_TRUE(Near(at(right, 32), Color32(255, 0, 255)));
  EXPECT_TRUE(Near(at(32 - (right - 32), 32), Color32(0, 0, 0)));
}

TEST_F(RenderTest, TemporaryPoolHandsBackAReleasedTextureOfTheSameSizeAndFormat) {
  RenderTexture* a = RenderTexture::GetTemporary(32, 32, 0);
  RenderTexture* busy = RenderTexture::GetTemporary(32, 32, 0);
  EXPECT_NE(a, busy);  // a is still in use
  RenderTexture::ReleaseTemporary(a);
  // The other texture of this size is still taken, so the pool can only meet this request from
  // stock with the one just released.
  EXPECT_EQ(RenderTexture::GetTemporary(32, 32, 0), a);
  RenderTexture::ReleaseTemporary(a);
  struct Case {
    int w, h, depth;
    RenderTextureFormat format;
  };
  // Each entry differs from the released texture in one property: height, depth bits or format.
  // That texture lies free in the pool during the loop, so a match that overlooked one of them
  // would hand it out.
  const Case different[] = {{32, 16, 0, RenderTextureFormat::ARGB32},
                            {32, 32, 24, RenderTextureFormat::ARGB32},
                            {32, 32, 0, RenderTextureFormat::ARGBHalf}};
  for (const Case& c : different) {
    RenderTexture* other = RenderTexture::GetTemporary(c.w, c.h, c.depth, c.format);
    EXPECT_NE(other, a);
    EXPECT_EQ(other->width(), c.w);
    EXPECT_EQ(other->format(), c.format);
    EXPECT_TRUE(other->Create());
    RenderTexture::ReleaseTemporary(other);
  }
  EXPECT_EQ(RenderTexture::GetTemporary(32, 32, 0), a);
}

TEST_F(RenderTest, TemporaryPoolFreesSizesNoLongerAskedFor) {
  AddCamera({0, 0, -5}, Color::black());
  RenderTexture* old = RenderTexture::GetTemporary(16, 16, 0);  // the screen's size before a resize
  RenderTexture::ReleaseTemporary(old);
  RenderTexture* kept = nullptr;
  // The loop runs kPoolKeepFrames + 2 frames, enough for the idle 16x16 texture to outstay its
  // time. The 32x32 one is asked for in each frame, so it must survive and stay the same object.
  for (int f = 0; f <= RenderTexture::kPoolKeepFrames + 1; ++f) {
    RenderTexture* t = RenderTexture::GetTemporary(32, 32, 0);  // asked for every frame
    if (kept) {
      EXPECT_EQ(t, kept);
    }
    kept = t;
    RenderTexture::ReleaseTemporary(t);
    Frame();
  }
  // Only the 32x32 texture is left. The pointer to the small one must not be used from here on,
  // since the pool has freed it.
  EXPECT_EQ(RenderTexture::pooledCount(), 1u);
  EXPECT_EQ(RenderTexture::GetTemporary(32, 32, 0), kept);
  RenderTexture::ReleaseTemporary(kept);
}

TEST_F(RenderTest, DepthTextureHoldsTheDepthOfWhatWasDrawn) {
  auto* cam = AddCamera({0, 0, -5}, Color::black())->GetComponent<Camera>();
  cam->depthTextureMode = DepthTextureMode::Depth;
  // These planes enter the expected depth below as n and f, so the two places have to change
  // together.
  cam->nearClipPlane = 1;
  cam->farClipPlane = 100;
  AddMesh(CreateQuadMesh(Vector2(1, 1)), MakeMaterial("unlit_color", Color::white()), Vector3(0, 0, 5));
  auto px = Frame();
  ASSERT_NE(cam->depthTexture(), nullptr);
  std::vector<float> depth = cam->depthTexture()->ReadDepth();
  ASSERT_EQ(depth.size(), static_cast<size_t>(kSize * kSize));
  // The quad stands 10 units in front; window depth of a perspective projection.
  const float n = 1, f = 100, d = 10;
  const float ndc = (f + n) / (f - n) - 2 * f * n / ((f - n) * d);
  // With these numbers ndc is 101 / 99 - 200 / 990 = 0.818, and (0.818 + 1) / 2 = 0.909. Depth is
  // not linear: a quad at a tenth of the far distance already lies nine tenths of the way along
  // the range.
  EXPECT_NEAR(depth[static_cast<size_t>(32 * kSize + 32)], (ndc + 1) / 2, 1e-3);
  EXPECT_FLOAT_EQ(depth[0], 1.0f);  // nothing drawn there
  EXPECT_TRUE(Near(At(px, 32, 32), Color32(255, 255, 255)));  // and the picture reached the screen
}

TEST_F(RenderTest, ScreenImagesAndGuiDrawOverTheCameras) {
  AddCamera({0, 0, -5}, Color::black());
  GameObject* go = GameObject::Create("Image");
  go->transform()->setPosition(Vector3(0.25f, 0.25f, 0));
  auto* img = go->AddComponent<ScreenImage>();
  img->color = Color::red();
  // The position is a fraction of the screen and the inset is in pixels around it: 0.25 * 64 = 16,
  // so the image covers 12 to 20 on both axes.
  img->pixelInset = Rect(-4, -4, 8, 8);
  auto px = Frame();
  EXPECT_TRUE(Near(At(px, 16, 16), Color32(255, 0, 0)));
  EXPECT_TRUE(Near(At(px, 40, 40), Color32(0, 0, 0)));
}

// Images that hang over the screen's edge keep their picture where it shows; images that cannot
// be seen (no opacity, off the screen, disabled) are not drawn at all; higher z draws on top.
TEST_F(RenderTest, ScreenImagesClipToTheScreenAndOnlyVisibleOnesDraw) {
  auto tex = std::make_shared<Texture2D>(2, 1);
  tex->SetPixels32({Color32(255, 0, 0), Color32(0, 255, 0)});
  // Point sampling keeps a hard edge between the red and the green texel. A blend across it would
  // spoil the exact colours checked below.
  tex->filterMode = FilterMode::Point;
  tex->wrapMode = TextureWrapMode::Clamp;
  tex->Apply();
  AddCamera({0, 0, -5}, Color::black());
  auto image = [&](const Rect& inset, float z) {
    GameObject* go = GameObject::Create("Image");
    go->transform()->setPosition(Vector3(0, 0, z));
    auto* img = go->AddComponent<ScreenImage>();
    img->texture = tex;
    img->pixelInset = inset;
    return img;
  };
  // Red and green halves; the red one is off the left edge.
  ScreenImage* half = image(Rect(-32, 0, 64, 32), 0);
  auto px = Frame();
  // The image runs from -32 to 32, so its red half lies wholly off the screen. If clipping
  // squeezed the full picture into the visible part, this pixel would be red.
  EXPECT_TRUE(Near(At(px, 2, 16), Color32(0, 255, 0)));
  EXPECT_TRUE(Near(At(px, 30, 16), Color32(0, 255, 0)));
  EXPECT_TRUE(Near(At(px, 40, 16), Color32(0, 0, 0)));
  // The draw calls of a frame with this one image are the baseline. Comparing counts shows that a
  // hidden image is not sent at all, which its pixels alone could not tell from one drawn fully
  // transparent.
  const int oneImage = GlDevice::current()->drawCalls;

  // Above it, a white one that is then made invisible in each way in turn.
  ScreenImage* top = image(Rect(0, 0, 16, 16), 1);
  // Without a texture the image is a plain white block, easy to tell from the green one beneath
  // it.
  top->texture = nullptr;
  EXPECT_TRUE(Near(At(Frame(), 4, 4), Color32(255, 255, 255)));
  EXPECT_EQ(GlDevice::current()->drawCalls, oneImage + 1);
  const struct {
    const char* name;
    std::function<void()> hide, show;
  } ways[] = {
      {"alpha 0", [&] { top->color.a = 0; }, [&] { top->color.a = 1; }},
      {"alpha below 0", [&] { top->color.a = -0.2f; }, [&] { top->color.a = 1; }},
      {"off the screen", [&] { top->pixelInset = Rect(64, 64, 16, 16); }, [&] { top->pixelInset = Rect(0, 0, 16, 16); }},
      {"disabled", [&] { top->setEnabled(false); }, [&] { top->setEnabled(true); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    w.hide();
    EXPECT_TRUE(Near(At(Frame(), 4, 4), Color32(0, 255, 0)));
    EXPECT_EQ(GlDevice::current()->drawCalls, oneImage);
    // Undoes this way of hiding before the next one, so that each is tested alone.
    w.show();
  }
  // Below it again: the half image now draws over the white one.
  half->transform()->setPosition(Vector3(0, 0, 2));
  EXPECT_TRUE(Near(At(Frame(), 4, 4), Color32(0, 255, 0)));
}

TEST_F(RenderTest, AFilteredTextureDrawnSmallReadsItsSmallestLevel) {
  // Blue with a red spot in the middle: full size the centre is red, one texel of it is blue.
  auto tex = std::make_shared<Texture2D>(64, 64);
  std::vector<Color32> px(64 * 64, Color32(0, 0, 255));
  for (int y : {31, 32})
    for (int x : {31, 32}) px[static_cast<size_t>(y * 64 + x)] = Color32(255, 0, 0);
  tex->SetPixels32(px);
  tex->Apply();
  AddCamera({0, 0, -5}, Color::black());
  GameObject* go = GameObject::Create("Image");
  go->transform()->setPosition(Vector3(0.5f, 0.5f, 0));
  auto* img = go->AddComponent<ScreenImage>();
  img->texture = tex;
  img->pixelInset = Rect(-32, -32, 64, 64);
  EXPECT_TRUE(Near(At(Frame(), 32, 32), Color32(255, 0, 0)));
  // At one pixel the image is sampled at its middle, which is red at full size. In the smallest
  // level the 4 red texels are spread over 4096, about 0.25 of a step in 255, so blue shows that
  // this level was read.
  img->pixelInset = Rect(0, 0, 1, 1);
  EXPECT_TRUE(Near(At(Frame(), 32, 32), Color32(0, 0, 255)));
}

TEST_F(RenderTest, OpaqueDrawsGoNearToFarWithTerrainsLast) {
  // Looking down through a narrow lens: a near box fills the view, a large box lies beyond it and
  // a terrain (the camera inside its bounds) under both. Their materials are made farthest
  // first, so grouping by material alone would shade all three at every pixel.
  GameObject* camera = AddCamera({200, 100, 1000}, Color::black());
  camera->transform()->setEulerAngles(Vector3(90, 0, 0));
  camera->GetComponent<Camera>()->fieldOfView = 10;
  camera->GetComponent<Camera>()->farClipPlane = 500;
  auto ground = MakeMaterial("unlit_color", Color::green());
  auto far = MakeMaterial("unlit_color", Color::blue());
  auto near = MakeMaterial("unlit_color", Color::red());
  // Fragments that pass the depth test over one frame.
  auto shaded = [&] {
    unsigned query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    Frame();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    return samples;
  };
  // The top of this box is 9 units below the camera, where half the view is 9 * tan 5 = 0.79
  // units, less than the box's half width of 1. So it fills the screen, and its count alone stands
  // for shading each pixel once.
  AddMesh(CreateCubeMesh(Vector3::one() * 2), near, {200, 90, 1000});
  const GLuint once = shaded();
  // With a count of zero the limit at the end would be zero too and would say nothing about order.
  ASSERT_GT(once, 0u);

  Terrain* terrain = GameObject::Create("Hills")->AddComponent<Terrain>();
  terrain->material = ground;
  AddMesh(CreateCubeMesh(Vector3::one() * 30), far, {200, 50, 1000});
  const std::vector<Color32> px = Frame();
  EXPECT_TRUE(Near(At(px, 32, 32), Color32(255, 0, 0)));
  // The box and the terrain behind may add at most a fiftieth: a count of 4096 allows 81 more.
  // Drawing either of them before the near box would shade far more pixels than that.
  EXPECT_LE(shaded(), once + once / 50);
}

}  // namespace
}  // namespace engine::testing_render
