// ReflectiveWater's helper cameras and pictures: the mirrored view's matrices, what the
// reflection and refraction show and leave out, the modes, and the helpers' lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "water/reflective_water.h"
#include "water/water_literals.h"
#include "water/water_math.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/io/assets.h"
#include "render/render_support.h"
#include "support/frame_driver.h"

using namespace engine;
using namespace game;
using engine::testing_render::ColorMaterial;
using engine::testing_render::Near;

namespace {

TEST(WaterMath, ReflectionMatrixMirrorsPointsInThePlane) {
  struct Case {
    Vector4 plane;
    Vector3 in, out;
  };
  const Case cases[] = {
      {{0, 1, 0, -1}, {3, 5, 7}, {3, -3, 7}},  // the plane y = 1
      {{1, 0, 0, 0}, {2, 1, 1}, {-2, 1, 1}},
      {{0, 0, -1, 2}, {0, 0, 0}, {0, 0, 4}},  // z = 2, facing -z
  };
  for (const Case& c : cases) EXPECT_TRUE(water::ReflectionMatrix(c.plane).MultiplyPoint(c.in) == c.out) << c.in.x;
}

TEST(WaterModes, WithoutRenderTexturesTheWaterIsSimple) {
  Log::SetEcho(false);
  Engine eng;
  testing_support::FrameDriver drive{eng};
  GameObject* go = GameObject::Create("Water");
  go->AddComponent<MeshFilter>()->mesh = CreatePlaneMesh(Vector2(4, 4), 1);
  auto shader = Shader::Parse("#tag WaterMode Refractive\n#pass\n#vertex\nvoid main(){}\n#fragment\nvoid main(){}\n", "tagged.glsl");
  go->AddComponent<MeshRenderer>()->setMaterial(std::make_shared<Material>(shader));
  auto* water = go->AddComponent<ReflectiveWater>();
  // No GL context in this test: the device can draw into no texture.
  EXPECT_EQ(water->DetectHardwareMode(), WaterRenderMode::Simple);
  Log::SetEcho(true);
}

struct WaterTest : testing_render::GlTest {
  Camera* cam = nullptr;
  ReflectiveWater* water = nullptr;
  std::shared_ptr<Material> material;

  // A camera above a lake of 20 x 20 at y = 0 on the water layer, looking at its middle.
  void Lake(const char* shader = "water/reflective") {
    GameObject* c = AddCamera({0, 2.5f, -6}, Color::black());
    c->transform()->LookAt(Vector3(0, 0, 2));
    cam = c->GetComponent<Camera>();
    material = std::make_shared<Material>(Assets::Get<Shader>(shader));
    material->SetColor("_Color", Color(0.1f, 0.2f, 0.3f));
    material->SetColor("_RefrColor", Color::white());
    for (const char* p : {"_WaveStrength", "_ReflDistort", "_RefrDistort"}) material->SetFloat(p, 0);
    material->SetFloat("_Shininess", 100);
    GameObject* w = testing_render::AddMeshObject(CreatePlaneMesh(Vector2(20, 20), 1), material, Vector3::zero(), literals::waterLayer);
    water = w->AddComponent<ReflectiveWater>();
  }
  // Where a world point lands in a picture drawn with the viewing camera's projection.
  static Color32 Seen(const RenderTexture& rt, const Camera& c, const Vector3& world) {
    const Vector3 vp = c.WorldToViewportPoint(world);
    const int x = static_cast<int>(vp.x * static_cast<float>(rt.width()));
    const int y = static_cast<int>(vp.y * static_cast<float>(rt.height()));
    return rt.ReadPixels()[static_cast<size_t>(y * rt.width() + x)];
  }
  static Vector3 Mirrored(const Vector3& p, float offset = 0.07f) { return Vector3(p.x, 2 * offset - p.y, p.z); }
};

TEST_F(WaterTest, TheReflectionCameraSeesTheWorldMirroredInTheWaterPlane) {
  Lake();
  cam->rect = Rect(0, 0, 1, 0.5f);  // twice as wide as high, unlike the helpers' square targets
  cam->fieldOfView = 50;
  Frame();
  ASSERT_EQ(water->reflectionCameras.size(), 1u);
  Camera* refl = water->reflectionCameras.begin()->second.get();
  const Matrix4x4 view = cam->worldToCameraMatrix(), mirroredView = refl->worldToCameraMatrix();
  for (const Vector3& p : {Vector3(1, 2, 3), Vector3(-4, 0.5f, 9), Vector3(0, -1, 0)}) {
    const Vector3 want = view.MultiplyPoint(Mirrored(p)), got = mirroredView.MultiplyPoint(p);
    EXPECT_NEAR((got - want).magnitude(), 0, 1e-4f) << p.x;
  }
  EXPECT_NEAR((refl->transform()->position() - Mirrored(cam->transform()->position())).magnitude(), 0, 1e-4f);
  // Its projection keeps the picture's x and y; only the near plane moved, onto the water.
  const Matrix4x4 proj = cam->projectionMatrix(), oblique = refl->projectionMatrix();
  for (int i : {0, 4, 8, 12, 1, 5, 9, 13, 3, 7, 11, 15}) EXPECT_NEAR(oblique[i], proj[i], 1e-5f) << i;
  // Points of the plane lie on the new near plane (clip z = -w).
  const Vector4 onPlane = oblique * Vector4(mirroredView.MultiplyPoint(Vector3(1, 0.07f, 4)), 1);
  EXPECT_NEAR(onPlane.z / onPlane.w, -1, 1e-3f);
  // Both helpers take the viewer's settings, its shape included.
  for (Camera* helper : {refl, water->refractionCameras.begin()->second.get()}) {
    EXPECT_FLOAT_EQ(helper->aspect(), 2);
    EXPECT_FLOAT_EQ(helper->fieldOfView, 50);
    EXPECT_FLOAT_EQ(helper->farClipPlane, cam->farClipPlane);
  }
}

TEST_F(WaterTest, TheReflectionShowsWhatIsAboveMirroredAndTheRefractionWhatIsBelow) {
  Lake();
  const Vector3 above(-1.5f, 1, 2), below(1.5f, -1.2f, 2), hiddenAbove(0, 1, 2), hiddenBelow(0, -1.2f, 2);
  testing_render::AddMeshObject(CreateCubeMesh(Vector3::one()), ColorMaterial("unlit_color", Color::red()), above);
  testing_render::AddMeshObject(CreateCubeMesh(Vector3::one()), ColorMaterial("unlit_color", Color::green()), below);
  // The water layer never shows in either picture.
  for (const Vector3& p : {hiddenAbove, hiddenBelow})
    testing_render::AddMeshObject(CreateCubeMesh(Vector3::one()), ColorMaterial("unlit_color", Color::magenta()), p,
                                  literals::waterLayer);
  const auto px = Frame();
  const RenderTexture& refl = *water->reflectionTexture;
  const RenderTexture& refr = *water->refractionTexture;
  EXPECT_EQ(refl.width(), 256);
  // The red cube, mirrored below the surface; the green one below the water is cut away by the
  // oblique near plane although its mirror image would lie in view.
  EXPECT_TRUE(Near(Seen(refl, *cam, Mirrored(above)), Color32(255, 0, 0)));
  EXPECT_TRUE(Near(Seen(refl, *cam, Mirrored(below)), Color32(0, 0, 0)));
  EXPECT_TRUE(Near(Seen(refl, *cam, Mirrored(hiddenAbove)), Color32(0, 0, 0)));
  // The refraction: the green cube where it lies, nothing of what is above the water.
  EXPECT_TRUE(Near(Seen(refr, *cam, below), Color32(0, 255, 0)));
  EXPECT_TRUE(Near(Seen(refr, *cam, above), Color32(0, 0, 0)));
  EXPECT_TRUE(Near(Seen(refr, *cam, hiddenBelow), Color32(0, 0, 0)));
  EXPECT_TRUE(Shader::IsKeywordEnabled(literals::waterRefractiveKeyword));
  EXPECT_FALSE(Shader::IsKeywordEnabled(literals::waterReflectiveKeyword));
  // On the screen the surface shows both: red where the cube is mirrored, green through it.
  const Vector3 r = cam->WorldToScreenPoint(Mirrored(above)), g = cam->WorldToScreenPoint(below);
  const Color32 redSide = At(px, static_cast<int>(r.x), static_cast<int>(r.y));
  const Color32 greenSide = At(px, static_cast<int>(g.x), static_cast<int>(g.y));
  EXPECT_GT(redSide.r, 60);
  EXPECT_LT(redSide.g, 30);
  EXPECT_GT(greenSide.g, 60);
  EXPECT_LT(greenSide.r, 30);
}

// With a plain red world above the water and a plain green one below, a pixel of the surface shows
// red by the Fresnel weight 0.04 + 0.96 (1 - cos)^5, raised by 0.25, and green by the rest; cos is
// that of the angle between the view ray and the level surface's normal.
TEST_F(WaterTest, AboveAndBelowMixByTheFresnelWeightOfTheViewAngle) {
  Lake();
  testing_render::AddMeshObject(CreateCubeMesh(Vector3(200, 1, 200)), ColorMaterial("unlit_color", Color::red()), {0, 4, 0});
  testing_render::AddMeshObject(CreateCubeMesh(Vector3(200, 1, 200)), ColorMaterial("unlit_color", Color::green()), {0, -3, 0});
  const auto px = Frame();
  // A steep pixel near the camera and a grazing one near the lake's far edge.
  for (float z : {-3.0f, 9.0f}) {
    const Vector3 s = cam->WorldToScreenPoint(Vector3(0, 0, z));
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    const Ray ray = cam->ScreenPointToRay(Vector3(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0));
    const float facing = -ray.direction.normalized().y;
    const float weight = std::clamp(0.04f + 0.96f * std::pow(1 - facing, 5.0f) + 0.25f, 0.0f, 1.0f);
    SCOPED_TRACE(z);
    const Color32 got = At(px, x, y);
    EXPECT_NEAR(got.r, 255 * weight, 3);
    EXPECT_NEAR(got.g, 255 * (1 - weight), 3);
    EXPECT_EQ(got.b, 0);
  }
}

constexpr const char* kReflectiveOnly = R"(// reflects only
#tag WaterMode Reflective
#keywords WATER_SIMPLE WATER_REFLECTIVE WATER_REFRACTIVE
#pass
#vertex
uniform mat4 uModel;
uniform mat4 uViewProjection;
in vec3 aPosition;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
#fragment
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

TEST_F(WaterTest, TheModeIsTheLesserOfTheWantedAndWhatTheShaderCanShow) {
  Lake();
  struct Case {
    WaterRenderMode wanted;
    bool reflectiveShader;
    const char* keyword;
    int rendersPerFrame;
  };
  const Case cases[] = {
      {WaterRenderMode::Refractive, false, literals::waterRefractiveKeyword, 2},
      {WaterRenderMode::Reflective, false, literals::waterReflectiveKeyword, 1},
      {WaterRenderMode::Simple, false, literals::waterSimpleKeyword, 0},
      {WaterRenderMode::Refractive, true, literals::waterReflectiveKeyword, 1},
  };
  auto reflectiveShader = Shader::Parse(kReflectiveOnly, "reflective_only.glsl");
  auto fullShader = material->shader();
  for (const Case& c : cases) {
    material->setShader(c.reflectiveShader ? reflectiveShader : fullShader);
    water->waterMode = c.wanted;
    const int before = ReflectiveWater::helperRenders;
    Frame();
    EXPECT_EQ(ReflectiveWater::helperRenders - before, c.rendersPerFrame) << c.keyword;
    for (const char* k : {literals::waterSimpleKeyword, literals::waterReflectiveKeyword, literals::waterRefractiveKeyword})
      EXPECT_EQ(Shader::IsKeywordEnabled(k), std::string(k) == c.keyword) << c.keyword << " " << k;
  }
  EXPECT_EQ(water->hardwareMode, WaterRenderMode::Reflective);
}

TEST_F(WaterTest, EachViewingCameraGetsItsOwnHelpersAndOneReflectionAFrame) {
  Lake();
  GameObject* second = AddCamera({3, 4, -6}, Color::black());
  second->transform()->LookAt(Vector3(0, 0, 2));
  second->GetComponent<Camera>()->depth = 1;
  const int before = ReflectiveWater::helperRenders;
  Frame();
  Frame();
  EXPECT_EQ(ReflectiveWater::helperRenders - before, 2 * 2 * 2);  // two cameras, two pictures, two frames
  EXPECT_EQ(water->reflectionCameras.size(), 2u);
  EXPECT_EQ(water->refractionCameras.size(), 2u);
  EXPECT_NE(water->reflectionCameras.begin()->second.get(), std::next(water->reflectionCameras.begin())->second.get());
}

TEST_F(WaterTest, TargetsFollowTheSizeAndGoWithTheirCamerasWhenTheWaterIsDisabled) {
  Lake();
  Frame();
  std::weak_ptr<RenderTexture> first = water->reflectionTexture;
  Ref<Camera> helper = water->reflectionCameras.begin()->second;
  water->textureSize = 512;
  Frame();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(water->reflectionTexture->width(), 512);
  EXPECT_EQ(water->refractionTexture->width(), 512);
  EXPECT_EQ(water->reflectionCameras.begin()->second.get(), helper.get());  // the cameras stay

  std::weak_ptr<RenderTexture> refl = water->reflectionTexture, refr = water->refractionTexture;
  water->setEnabled(false);
  EXPECT_TRUE(refl.expired());
  EXPECT_TRUE(refr.expired());
  EXPECT_FALSE(helper);
  EXPECT_TRUE(water->reflectionCameras.empty());
  water->setEnabled(true);
  Frame();
  EXPECT_EQ(water->reflectionCameras.size(), 1u);
  EXPECT_TRUE(water->reflectionTexture);
}

}  // namespace
