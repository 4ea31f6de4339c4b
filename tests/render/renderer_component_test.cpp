// The common renderer of mesh renderers and particle systems: found as a Renderer, read from
// scene files, and materials shared until an object asks for its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/io/assets.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/core/scene_catalog.h"

namespace engine {
namespace {

struct RendererComponentTest : testing::Test {
  void SetUp() override {
    Assets::Clear();
    Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
    dir = std::filesystem::temp_directory_path() / ("renderer_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    Assets::Clear();
  }
  Engine eng;
  std::filesystem::path dir;
};

TEST_F(RendererComponentTest, MeshRenderersAndParticleSystemsFromASceneAreRenderers) {
  std::ofstream(dir / "drawn.scene.json") << R"({"objects": [
    {"name": "Crate", "components": [{"type": "MeshFilter", "mesh": {"asset": "mesh/cube"}},
                                     {"type": "MeshRenderer", "materials": [{"asset": "material/burst"}]}]},
    {"name": "Sparks", "position": [0, 2, 0],
     "components": [{"type": "ParticleSystem", "startSize": 0.5, "material": {"asset": "material/burst"}}]}
  ]})";
  eng.scenes().AddFolder(dir.string());
  eng.LoadScene("drawn");
  auto* crate = GameObject::Find("Crate")->GetComponent<Renderer>();
  auto* sparks = GameObject::Find("Sparks")->GetComponent<Renderer>();
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(crate, GameObject::Find("Crate")->GetComponent<MeshRenderer>());
  EXPECT_EQ(sparks, GameObject::Find("Sparks")->GetComponent<ParticleSystem>());
  EXPECT_EQ(GameObject::Find("Crate")->GetComponent("Renderer"), crate);
  const auto burst = Assets::Get<Material>("burst");
  EXPECT_EQ(crate->sharedMaterial(), burst.get());
  EXPECT_EQ(sparks->sharedMaterial(), burst.get());
  EXPECT_EQ(Object::FindObjectsOfType<Renderer>().size(), 2u);

  // Switched off as a Renderer, the particle system stops drawing and simulating like any
  // behaviour; its bounds follow its particles and their sprites.
  EXPECT_FLOAT_EQ(sparks->bounds().center.y, 2);
  auto* ps = static_cast<ParticleSystem*>(sparks);
  ps->Emit(5);
  const Bounds b = sparks->bounds();
  EXPECT_GE(b.size().x, 0.5f);
  sparks->setEnabled(false);
  EXPECT_TRUE(ParticleSystem::all().empty());
  EXPECT_FLOAT_EQ(crate->bounds().size().x, 1);
}

TEST_F(RendererComponentTest, AnObjectsOwnMaterialIsACopyMadeOnceAndTheSharedOneStaysAsItWas) {
  auto asset = Assets::Get<Material>("burst");
  const Color original = asset->color();
  auto make = [&](const char* name) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<MeshFilter>()->mesh = CreateCubeMesh(Vector3::one());
    auto* r = go->AddComponent<MeshRenderer>();
    r->setSharedMaterials({asset, asset});
    return r;
  };
  Renderer* a = make("a");
  Renderer* b = make("b");
  Material* own = a->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, asset.get());
  own->setColor(Color::red());
  EXPECT_EQ(a->material(), own);        // made once
  EXPECT_EQ(a->sharedMaterial(), own);  // and drawn
  EXPECT_EQ(asset->color(), original);
  EXPECT_EQ(b->sharedMaterial(), asset.get());
  EXPECT_EQ(a->sharedMaterials()[1], asset);  // the other slot is still shared
  std::vector<Material*> all = a->materials();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], own);
  EXPECT_NE(all[1], asset.get());
  EXPECT_EQ(own->name, asset->name + " (Instance)");
  // Given a material, the object draws with it as it is, until it asks for its own again.
  a->setMaterial(asset);
  EXPECT_EQ(a->sharedMaterial(), asset.get());
  EXPECT_NE(a->material(), asset.get());
  EXPECT_EQ(asset->color(), original);
  // A copy of the object shares the original's copy until it asks for its own.
  GameObject* c = Object::Instantiate(b->gameObject());
  EXPECT_EQ(c->GetComponent<Renderer>()->sharedMaterial(), asset.get());
  EXPECT_NE(c->GetComponent<Renderer>()->material(), b->sharedMaterial());
}

}  // namespace
}  // namespace engine
