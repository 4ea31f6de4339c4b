// What every effect shares: support checks, material making, turning off with a log line, the
// pass-through when it cannot run, and the sprite mesh caches.
#include <algorithm>

#include "effects/bloom_flare_effect.h"
#include "effects/effect_test_support.h"
#include "effects/quad_mesh_builder.h"
#include "effects/triangle_mesh_builder.h"
#include "effects/vignette_effect.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_device.h"
#include "engine/render/system_info.h"

namespace game::effects_test {
namespace {

using engine::Color;
using engine::Log;
using engine::testing_render::Near;

// These names are used twice: to create the component and to find its log line. An effect left out
// of the list is not covered by the headless test.
const char* const kEffects[] = {"EdgeAntialiasEffect", "BloomFlareEffect", "CurveColorEffect", "LocalContrastEffect",
                                "CreaseEffect", "NormalEdgeEffect", "BarrelDistortEffect", "OverlayEffect",
                                "LightShaftEffect", "VignetteEffect", "HeightFogEffect", "GrainEffect",
                                "FocusBandEffect", "ToneMapEffect", "ScatterDepthOfFieldEffect",
                                "LensDepthOfFieldEffect"};

// True if any line holds the part, so the checks do not depend on the full wording or on other
// lines logged in the same frame.
bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

using EffectSupportTest = EffectTest;

TEST_F(EffectSupportTest, AMissingShaderTurnsTheEffectOffOnceAndThePictureGoesThrough) {
  engine::GameObject* cam = AddCamera({0, 0, -5}, Color(0.2f, 0.4f, 0.6f));
  auto* e = cam->AddComponent<VignetteEffect>();
  e->vignetteShader = ShaderOf("effects/vignette");
  e->separableBlurShader = ShaderOf("effects/separable_blur");  // the aberration shader is missing
  Log::TakeFrameLines();
  auto first = Frame();
  const auto lines = Log::TakeFrameLines();
  // The line names the field left empty, of the three.
  EXPECT_TRUE(Contains(lines, "No shader set on image effect VignetteEffect: its field chromAberrationShader names no shader"));
  EXPECT_FALSE(Contains(lines, "field vignetteShader"));
  EXPECT_FALSE(e->enabled());
  EXPECT_TRUE(Near(At(first, 2, 2), Color32(51, 102, 153)));  // corners not darkened
  Frame();
  EXPECT_FALSE(Contains(Log::TakeFrameLines(), "No shader"));  // off now: not asked again
}

TEST_F(EffectSupportTest, AShaderThatDoesNotCompileTurnsTheEffectOffWithAnError) {
  // The text splits into a valid pass, but its body is not valid GLSL, so the failure shows when
  // CheckResources needs a material from it.
  auto broken = engine::Shader::Parse("#pass\n#include fullscreen\n#fragment\nvoid main() { nonsense; }\n", "broken.glsl");
  auto* e = Holder()->AddComponent<VignetteEffect>();
  e->vignetteShader = broken;
  e->separableBlurShader = ShaderOf("effects/separable_blur");
  e->chromAberrationShader = ShaderOf("effects/aberration");
  Log::TakeFrameLines();
  EXPECT_FALSE(e->CheckResources());
  const auto lines = Log::TakeFrameLines();
  EXPECT_TRUE(Contains(lines, "does not run on this device"));
  EXPECT_TRUE(Contains(lines, "is turned off"));
  EXPECT_FALSE(e->enabled());
  EXPECT_FALSE(e->isSupported);
  // Enabling it again makes it try again.
  e->setEnabled(true);
  // The shader is still the broken one. What is tested is that enabling resets the flag, not that
  // the effect can now run.
  EXPECT_TRUE(e->isSupported);
}

TEST_F(EffectSupportTest, MaterialsAreMadeOnceAndDroppedWhenDisabled) {
  auto* e = Holder()->AddComponent<VignetteEffect>();
  auto shader = ShaderOf("effects/vignette");
  auto first = e->CheckShaderAndCreateMaterial(shader, nullptr);
  ASSERT_TRUE(first);
  // The caller passes in the material it already holds and gets the same one back while the shader
  // matches, which makes it cheap to ask again.
  EXPECT_EQ(e->CheckShaderAndCreateMaterial(shader, first), first);
  EXPECT_EQ(first->hideFlags, engine::HideFlags::DontSave);
  // A material of another shader is replaced.
  EXPECT_NE(e->CheckShaderAndCreateMaterial(ShaderOf("effects/aberration"), first), first);
  // The soft variant leaves the effect on without a shader.
  EXPECT_EQ(e->CreateMaterial(nullptr, nullptr), nullptr);
  EXPECT_TRUE(e->enabled());

  e->vignetteShader = shader;
  e->separableBlurShader = ShaderOf("effects/separable_blur");
  e->chromAberrationShader = ShaderOf("effects/aberration");
  ASSERT_TRUE(e->CheckResources());
  // A weak pointer, because a shared one would itself keep the material alive and the check after
  // disabling could not pass.
  std::weak_ptr<engine::Material> held = e->vignetteMaterial;
  e->setEnabled(false);
  EXPECT_TRUE(held.expired());
}

TEST_F(EffectSupportTest, ADepthEffectTurnsTheCamerasDepthOnAndHdrFallsBackWhereOnlyPreferred) {
  engine::GameObject* cam = AddCamera({0, 0, -5}, Color::black());
  auto* e = cam->AddComponent<VignetteEffect>();
  // The first argument asks for depth, and the check itself switches the camera's depth texture
  // on.
  EXPECT_TRUE(e->CheckSupport(true));
  EXPECT_EQ(cam->GetComponent<engine::Camera>()->depthTextureMode, engine::DepthTextureMode::Depth);
  EXPECT_EQ(e->supportsHdrTargets, engine::SystemInfo::supportsHDR());
  e->supportsHdrTargets = false;
  EXPECT_TRUE(e->CheckSupport(false, false));
}

TEST_F(EffectSupportTest, NoTemporaryTargetOutlivesAFrameWithEveryEffectOnOneCamera) {
  // Bloom and vignette are stacked on one camera, so the picture has to be handed from one to the
  // other within the frame.
  engine::GameObject* cam = DepthScene(Color(0.8f, 0.3f, 0.2f), Color(0.3f, 0.5f, 0.9f));
  cam->GetComponent<engine::Camera>()->hdr = true;
  auto* bloom = cam->AddComponent<BloomFlareEffect>();
  bloom->screenBlendShader = ShaderOf("effects/bloom_blend");
  bloom->brightPassShader = ShaderOf("effects/bright_pass");
  bloom->blurShader = ShaderOf("effects/separable_blur");
  bloom->anamorphicFlareShader = ShaderOf("effects/anamorphic_flare");
  bloom->ghostFlareShader = ShaderOf("effects/ghost_flare");
  bloom->vignetteShader = ShaderOf("effects/flare_vignette");
  bloom->addShader = ShaderOf("effects/additive");
  // Brings the flare passes into the frame, with the temporary targets they need.
  bloom->lensFlares = true;
  auto* vignette = cam->AddComponent<VignetteEffect>();
  vignette->vignetteShader = ShaderOf("effects/vignette");
  vignette->separableBlurShader = ShaderOf("effects/separable_blur");
  vignette->chromAberrationShader = ShaderOf("effects/aberration");
  // Several frames, so that a target kept from one frame for the next would show as well.
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(TemporariesInUse(), 0u);
  }
  EXPECT_TRUE(bloom->usedHdr);  // an HDR camera's picture arrives in half floats
}

TEST(EffectSprites, MeshesHoldTheGridSplitAtEachMeshesLimit) {
  struct Case {
    int width, height;
    size_t quadMeshes, triangleMeshes;
  };
  for (Case c : {Case{10833, 1, 1, 1}, Case{10834, 1, 2, 1}, Case{21667, 1, 3, 2}, Case{4, 3, 1, 1}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(QuadMeshBuilder::GetMeshes(c.width, c.height).size(), c.quadMeshes);
    EXPECT_EQ(TriangleMeshBuilder::GetMeshes(c.width, c.height).size(), c.triangleMeshes);
  }
  // Sprite 5 of a 4 x 3 grid: column 1, row 1; its four corners in the first uv set.
  const auto& mesh = *QuadMeshBuilder::GetMeshes(4, 3)[0];
  EXPECT_EQ(mesh.vertexCount(), 48);
  EXPECT_FLOAT_EQ(mesh.vertices[20].x, 0.25f * 2 - 1);
  EXPECT_FLOAT_EQ(mesh.vertices[20].y, 1.0f / 3 * 2 - 1);
  EXPECT_FLOAT_EQ(mesh.uv2[21].x, 0.25f);
  EXPECT_FLOAT_EQ(mesh.uv[23].x, 1);
  EXPECT_FLOAT_EQ(mesh.uv[23].y, 1);
  EXPECT_EQ(mesh.triangles().size(), 12u * 6);
  auto same = QuadMeshBuilder::GetMeshes(4, 3)[0];
  EXPECT_EQ(same.get(), &mesh);  // cached for the same grid
  // The same count in another shape, as a screen turned on its side gives, is another grid:
  // sprite 5 of 3 x 4 sits in column 2, row 1.
  const auto& turned = *QuadMeshBuilder::GetMeshes(3, 4)[0];
  EXPECT_NE(&turned, &mesh);
  EXPECT_FLOAT_EQ(turned.vertices[20].x, 2.0f / 3 * 2 - 1);
  EXPECT_FLOAT_EQ(turned.vertices[20].y, 0.25f * 2 - 1);
  EXPECT_FLOAT_EQ(TriangleMeshBuilder::GetMeshes(3, 4)[0]->uv2[15].y, 0.25f);
  EXPECT_TRUE(QuadMeshBuilder::HasMeshes());
  QuadMeshBuilder::Cleanup();
  TriangleMeshBuilder::Cleanup();
  EXPECT_FALSE(QuadMeshBuilder::HasMeshes());
}

// A headless run has no GL: each effect turns itself off with its log line and copies.
TEST(HeadlessEffects, EveryEffectTurnsItselfOffAndPassesThrough) {
  ASSERT_EQ(engine::GlDevice::current(), nullptr) << "a GL context was left current";
  engine::Engine eng;
  for (const char* name : kEffects) {
    SCOPED_TRACE(name);
    engine::GameObject* go = engine::GameObject::Create("Camera");
    go->AddComponent<engine::Camera>();
    auto* e = static_cast<ScreenEffectBase*>(go->AddComponent(name));
    ASSERT_NE(e, nullptr);
    Log::TakeFrameLines();
    EXPECT_FALSE(e->CheckResources());
    EXPECT_FALSE(e->enabled());
    EXPECT_TRUE(Contains(Log::TakeFrameLines(), std::string(name) + " is turned off"));
    e->OnRenderImage(nullptr, nullptr);  // copies, which without GL draws nothing and fails nothing
  }
}

}  // namespace
}  // namespace game::effects_test
