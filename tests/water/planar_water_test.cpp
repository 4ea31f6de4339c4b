// The planar-reflection water: one reflection per viewing camera per frame whatever the number
// of tiles, a half-size picture that follows the camera's size, quality levels, keywords, the
// mirrored picture itself, and the fade where the ground comes up to the surface.
#include <gtest/gtest.h>

#include <utility>

#include "water/planar_water.h"
#include "water/water_literals.h"
#include "engine/core/transform.h"
#include "engine/render/gl_device.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/io/assets.h"
#include "render/render_support.h"

using namespace engine;
using namespace game;
using engine::testing_render::ColorMaterial;
using engine::testing_render::Near;

namespace {

struct PlanarTest : testing_render::GlTest {
  Camera* cam = nullptr;
  GameObject* pool = nullptr;
  PlanarReflector* reflector = nullptr;
  WaterSurface* surface = nullptr;
  std::shared_ptr<Material> material;

  // A pool of tiles x tiles water tiles of 2 x 2 at y = 0, on the water layer.
  void Pool(int tiles) {
    GameObject* c = AddCamera({0, 2.5f, -6}, Color::black());
    c->transform()->LookAt(Vector3(0, 0, 2));
    cam = c->GetComponent<Camera>();
    material = std::make_shared<Material>(Assets::Get<Shader>("water/planar"));
    material->SetColor("_Color", Color(0.1f, 0.2f, 0.3f, 1));
    for (const char* p : {"_WaveStrength", "_ReflDistort", "_WaveScale"}) material->SetFloat(p, 0);
    material->SetFloat("_Shininess", 100);
    material->SetFloat("_InvFade", 1);
    pool = GameObject::Create("Pool");
    pool->layer = literals::waterLayer;
    surface = pool->AddComponent<WaterSurface>();
    surface->sharedMaterial = material;
    surface->edgeBlend = false;
    reflector = pool->AddComponent<PlanarReflector>();
    reflector->reflectionMask = -1;
    reflector->clearColor = Color::black();
    auto tile = CreatePlaneMesh(Vector2(2, 2), 1);
    for (int i = 0; i < tiles * tiles; ++i) {
      GameObject* t = testing_render::AddMeshObject(
          tile, material, Vector3(2.0f * static_cast<float>(i % tiles - tiles / 2), 0, 2.0f * static_cast<float>(i / tiles)),
          literals::waterLayer);
      t->transform()->setParent(pool->transform());
      t->AddComponent<WaterTileRenderer>();
    }
  }
};

TEST_F(PlanarTest, TenTilesSeenByOneCameraCostOneReflectionAFrame) {
  Pool(4);  // sixteen tiles, at least ten of them in view
  Frame();
  const int before = PlanarReflector::reflectionRenders;
  Frame();
  EXPECT_GE(renderer().stats().visible, 10);
  EXPECT_EQ(PlanarReflector::reflectionRenders - before, 1);
  Frame();
  EXPECT_EQ(PlanarReflector::reflectionRenders - before, 2);
  EXPECT_EQ(material->GetTexture(literals::planarReflectionProperty), reflector->reflectionCamera->targetTexture.get());
}

TEST_F(PlanarTest, TheReflectionIsHalfTheCamerasSizeAndFollowsItAndGoesWithTheReflector) {
  Pool(1);
  cam->targetTexture = std::make_shared<RenderTexture>(1024, 768, 24);
  Frame();
  ASSERT_TRUE(reflector->reflectionCamera);
  std::weak_ptr<RenderTexture> first = reflector->reflectionCamera->targetTexture;
  EXPECT_EQ(first.lock()->width(), 512);
  EXPECT_EQ(first.lock()->height(), 384);
  cam->targetTexture = std::make_shared<RenderTexture>(640, 480, 24);
  Frame();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(reflector->reflectionCamera->targetTexture->width(), 320);
  Ref<Camera> helper = reflector->reflectionCamera;
  std::weak_ptr<RenderTexture> second = helper->targetTexture;
  reflector->setEnabled(false);
  EXPECT_FALSE(helper);
  EXPECT_TRUE(second.expired());
  EXPECT_TRUE(Shader::IsKeywordEnabled(literals::planarSimpleKeyword));
  EXPECT_FALSE(Shader::IsKeywordEnabled(literals::planarReflectiveKeyword));
  reflector->setEnabled(true);
  EXPECT_TRUE(Shader::IsKeywordEnabled(literals::planarReflectiveKeyword));
}

TEST_F(PlanarTest, TwoCamerasOfDifferentSizesEachKeepTheirReflectionWhileTheirSizeHolds) {
  Pool(1);
  cam->targetTexture = std::make_shared<RenderTexture>(1024, 768, 24);
  GameObject* other = AddCamera({0, 2.5f, -6}, Color::black());
  other->transform()->LookAt(Vector3(0, 0, 2));
  Camera* small = other->GetComponent<Camera>();
  small->targetTexture = std::make_shared<RenderTexture>(320, 240, 24);
  Frame();
  // The reflection camera's target after a frame is the last viewer's; it lives on when both
  // cameras draw again, where one shared target would be made twice a frame.
  std::weak_ptr<RenderTexture> last = reflector->reflectionCamera->targetTexture;
  const int before = PlanarReflector::reflectionRenders;
  Frame();
  EXPECT_FALSE(last.expired());
  EXPECT_EQ(PlanarReflector::reflectionRenders - before, 2);
  ASSERT_EQ(reflector->reflectionTargets.size(), 2u);
  EXPECT_EQ(reflector->reflectionTargets[cam->GetInstanceID()].texture->width(), 512);
  EXPECT_EQ(reflector->reflectionTargets[small->GetInstanceID()].texture->height(), 120);
  // A viewer that goes takes its reflection with it.
  std::weak_ptr<RenderTexture> smalls = reflector->reflectionTargets[small->GetInstanceID()].texture;
  Object::DestroyImmediate(other);
  Frame();
  EXPECT_TRUE(smalls.expired());
  EXPECT_EQ(reflector->reflectionTargets.size(), 1u);
}

TEST_F(PlanarTest, TheReflectionMirrorsWhatIsAboveAndLeavesOutWhatIsBelow) {
  Pool(3);
  const Vector3 above(-1, 1, 2), below(1, -1.2f, 2);
  testing_render::AddMeshObject(CreateCubeMesh(Vector3::one()), ColorMaterial("unlit_color", Color::red()), above);
  testing_render::AddMeshObject(CreateCubeMesh(Vector3::one()), ColorMaterial("unlit_color", Color::green()), below);
  const auto px = Frame();
  const RenderTexture& rt = *reflector->reflectionCamera->targetTexture;
  auto seen = [&](const Vector3& world) {
    const Vector3 vp = cam->WorldToViewportPoint(world);
    return rt.ReadPixels()[static_cast<size_t>(static_cast<int>(vp.y * static_cast<float>(rt.height())) * rt.width() +
                                               static_cast<int>(vp.x * static_cast<float>(rt.width())))];
  };
  EXPECT_TRUE(Near(seen(Vector3(above.x, 0.14f - above.y, above.z)), Color32(255, 0, 0)));
  EXPECT_TRUE(Near(seen(Vector3(below.x, 0.14f - below.y, below.z)), Color32(0, 0, 0)));
  // The tiles show it where the cube is mirrored.
  const Vector3 s = cam->WorldToScreenPoint(Vector3(above.x, 0.14f - above.y, above.z));
  const Color32 water = At(px, static_cast<int>(s.x), static_cast<int>(s.y));
  EXPECT_GT(water.r, 60);
  EXPECT_LT(water.g, 40);
}

TEST_F(PlanarTest, QualitySetsTheLevelOfDetailAndTogglesSetTheirKeywords) {
  Pool(1);
  struct Case {
    WaterQuality quality;
    int lod;
  };
  for (const Case& c : {Case{WaterQuality::High, 501}, Case{WaterQuality::Medium, 301}, Case{WaterQuality::Low, 201}}) {
    surface->quality = c.quality;
    Frame();
    EXPECT_EQ(material->shader()->maximumLOD, c.lod);
  }
  // Below the planar shader's level the simpler water draws in its place.
  EXPECT_NE(material->shader()->Effective(), material->shader().get());
  surface->edgeBlend = true;
  Frame();
  EXPECT_TRUE(Shader::IsKeywordEnabled(literals::edgeBlendOnKeyword));
  EXPECT_EQ(cam->depthTextureMode, DepthTextureMode::Depth);

  auto* toggle = pool->AddComponent<WaveDisplacementToggle>();
  EXPECT_TRUE(Shader::IsKeywordEnabled(literals::displacementOnKeyword));
  EXPECT_EQ(toggle->Surface(), surface);
  toggle->setEnabled(false);
  EXPECT_TRUE(Shader::IsKeywordEnabled(literals::displacementOffKeyword));
  EXPECT_FALSE(Shader::IsKeywordEnabled(literals::displacementOnKeyword));

  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->setEulerAngles(Vector3(90, 0, 0));  // shining straight down
  pool->AddComponent<WaterLightDirection>()->lightSource = sun->transform();
  Frame();
  EXPECT_NEAR(material->GetVector(literals::lightDirectionProperty).y, -1, 1e-5f);
}

TEST_F(PlanarTest, EdgeBlendingFadesTheWaterWhereTheGroundComesUpToItAndNotInOpenWater) {
  Pool(3);
  // One white ground: a shelf just under the left half of the pool, the bed far below the
  // right half (wide and long enough to be what the camera sees through the water there).
  auto white = ColorMaterial("unlit_color", Color::white());
  const Vector3 shelf(-1.5f, -0.05f, 2), bed(3, -4, 8), open(1.5f, 0, 2);
  testing_render::AddMeshObject(CreatePlaneMesh(Vector2(3, 8), 1), white, shelf);
  testing_render::AddMeshObject(CreatePlaneMesh(Vector2(6, 30), 1), white, bed);
  auto look = [&](bool blend) {
    surface->edgeBlend = blend;
    for (int i = 0; i < 3; ++i) Frame();  // the camera's depth picture comes after a tile asks for it
    const auto px = Frame();
    auto at = [&](const Vector3& p) {
      const Vector3 s = cam->WorldToScreenPoint(Vector3(p.x, 0, p.z));
      return At(px, static_cast<int>(s.x), static_cast<int>(s.y));
    };
    return std::pair(at(shelf), at(open));
  };
  GlDevice::current()->feedbackReads = 0;
  const auto [shoreOff, openOff] = look(false);
  const auto [shore, deep] = look(true);
  // The water reads the depth of the opaque pass from a copy, not from the target it draws into.
  EXPECT_EQ(GlDevice::current()->feedbackReads, 0);
  // Without it the water covers both alike; with it the shelf shows through where the water is
  // a few centimetres deep, and the deep water stays as it was.
  EXPECT_TRUE(Near(shoreOff, openOff, 6)) << int(shoreOff.r) << " " << int(openOff.r);
  EXPECT_TRUE(Near(deep, openOff, 6)) << int(deep.r) << " " << int(openOff.r);
  EXPECT_LT(openOff.r, 90);
  for (uint8_t c : {shore.r, shore.g, shore.b}) EXPECT_GT(c, 170) << int(c);
  // A fade, not a cut: some of the water's colour stays over the shelf.
  EXPECT_LT(shore.r, 250);
}

TEST_F(PlanarTest, EdgeBlendingOutlivesTheCamerasDepthBeingRemadeOrGone) {
  Pool(2);
  surface->edgeBlend = true;  // the tiles sample the camera's depth
  Frame();
  Frame();
  cam->rect = Rect(0, 0, 0.5f, 1);  // a new depth target of another size
  Frame();
  Object::DestroyImmediate(cam->gameObject());
  GameObject* c = AddCamera({0, 2.5f, -6}, Color::black());
  c->transform()->LookAt(Vector3(0, 0, 2));
  const int before = PlanarReflector::reflectionRenders;
  Frame();
  Frame();
  // Drawing goes on for the new camera, without reading the old camera's freed depth (the
  // sanitizer build tells).
  EXPECT_EQ(PlanarReflector::reflectionRenders - before, 2);
  EXPECT_EQ(c->GetComponent<Camera>()->depthTextureMode, DepthTextureMode::Depth);
}

TEST(MeshVertexCacheTest, EditedVerticesGoBackToTheMesh) {
  auto mesh = CreatePlaneMesh(Vector2(2, 2), 1);
  MeshVertexCache cache(mesh);
  ASSERT_EQ(cache.vertices.size(), mesh->vertices.size());
  const uint32_t version = mesh->version();
  cache.vertices[0].y = 3;
  cache.Update();
  EXPECT_FLOAT_EQ(mesh->vertices[0].y, 3);
  EXPECT_NE(mesh->version(), version);  // drawn again with the new shape
  EXPECT_FLOAT_EQ(mesh->bounds().extents.y, 1.5f);
}

}  // namespace
