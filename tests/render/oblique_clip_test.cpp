// The clip-plane camera helper on real drawing: what lies above its plane is cut away.
#include <gtest/gtest.h>

#include "control/camera_helpers.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/io/assets.h"
#include "render/render_support.h"

namespace engine::testing_render {
namespace {

using ObliqueClipTest = GlTest;

void AddCube(const Vector3& at, const Color& color) {
  auto material = std::make_shared<Material>(Assets::Get<Shader>("unlit_color"));
  material->setColor(color);
  GameObject* go = GameObject::Create("Cube");
  go->transform()->setPosition(at);
  go->AddComponent<MeshFilter>()->mesh = CreateCubeMesh(Vector3(2, 2, 2));
  go->AddComponent<MeshRenderer>()->setMaterial(material);
}

// The roof spans y 5 to 7 and the room y -1 to 1, so the plane at y 3 passes through neither cube.
// The first frame is the control: it must show red, or the green seen later would prove nothing
// about the plane.
TEST_F(ObliqueClipTest, TheRoofAboveThePlaneIsCutAndWhatIsBelowShows) {
  GameObject* cam = AddCamera({0, 12, 0}, Color::black());
  cam->transform()->setRotation(Quaternion::Euler(90, 0, 0));  // straight down
  AddCube({0, 6, 0}, Color::red());    // the roof, above the plane
  AddCube({0, 0, 0}, Color::green());  // the room, below it
  EXPECT_TRUE(Near(At(Frame(), 32, 32), Color32(255, 0, 0, 255)));
  auto* plane = GameObject::Create("ClipHeight")->transform();
  plane->setPosition(Vector3(0, 3, 0));
  cam->AddComponent<game::ObliqueClipCamera>()->clipPlane = plane;
  const auto px = Frame();
  EXPECT_TRUE(Near(At(px, 32, 32), Color32(0, 255, 0, 255)));
  // The room's top lies 11 units below the camera and covers only a few pixels around the centre,
  // so this corner shows the black background. Green here would mean the cut had disturbed the
  // projection as well.
  EXPECT_TRUE(Near(At(px, 2, 2), Color32(0, 0, 0, 255))) << "and only the cube, not the clear colour";
}

}  // namespace
}  // namespace engine::testing_render
