/*
 * Draws one textured glTF model and checks the frame's pixels against the place its bounds say it
 * should take. The test merges the world bounds of the renderers under the model's root, projects
 * the corners of that box to the screen, then sorts pixels into outside, inside and a border
 * between. Pixels outside must be background, and those inside must be mostly covered and hold
 * many colours.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/model.h"
#include "render/render_support.h"
#include "support/needs.h"

namespace engine {
namespace {

using testing_render::GlTest;
using ModelRender = GlTest;
using testing_render::Near;

const char* kBox = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/BoxTextured.gltf";

// Pixels of a frame inside and outside the screen box of the model's world bounds.
TEST_F(ModelRender, DrawsInsideItsBoundsWithItsTexture) {
  if (!std::filesystem::exists(kBox)) TILTWAY_SKIP_OR_FAIL_IN_CI("assimp-testmodels is not installed");
  auto model = Model::Read(kBox);
  ASSERT_NE(model->materials()[0]->mainTexture(), nullptr);
  GameObject* root = model->Instantiate();
  root->transform()->setPosition(Vector3{0.3f, -0.2f, 0});  // off the centre, so a wrong place shows
  const Color background{0, 0, 1, 1};
  GameObject* cam = AddCamera(Vector3{0, 0, -3.5f}, background);
  std::vector<Color32> px = Frame();

  // The first renderer's bounds replace the default box instead of being merged into it, so the
  // result holds only what renderers report. `any` stays false if the model has none.
  Bounds box;
  bool any = false;
  std::vector<Transform*> todo{root->transform()};
  while (!todo.empty()) {
    Transform* t = todo.back();
    todo.pop_back();
    if (auto* r = t->gameObject()->GetComponent<MeshRenderer>()) {
      Bounds b = r->bounds();
      if (!any) box = b, any = true;
      else box.Encapsulate(b);
    }
    for (int i = 0; i < t->childCount(); ++i) todo.push_back(t->GetChild(i));
  }
  ASSERT_TRUE(any);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  // The three low bits of c pick max or min for x, y and z: c = 5 takes max x, min y, max z. All
  // eight corners are projected because perspective can put the screen extremes at any of them.
  for (int c = 0; c < 8; ++c) {
    Vector3 corner{c & 1 ? box.max().x : box.min().x, c & 2 ? box.max().y : box.min().y, c & 4 ? box.max().z : box.min().z};
    Vector3 s = cam->GetComponent<Camera>()->WorldToScreenPoint(corner);
    x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
  }
  ASSERT_GT(x1 - x0, 10);
  const Color32 blue{0, 0, 255, 255};
  int inside = 0, covered = 0;
  std::set<uint32_t> colours;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Color32 p = At(px, x, y);
      const bool isBackground = Near(p, blue, 2);
      // Pixels are judged at their centres, and a band about the edge is left out so that rounding
      // there cannot fail the test. With x0 = 20, pixel 18 (centre 18.5) is outside, 19 to 21 are
      // not judged, and 22 (centre 22.5) can count as inside.
      if (x + 0.5f < x0 - 1 || x + 0.5f > x1 + 1 || y + 0.5f < y0 - 1 || y + 0.5f > y1 + 1) {
        EXPECT_TRUE(isBackground) << "drawn outside its bounds at " << x << "," << y;
      } else if (x + 0.5f > x0 + 2 && x + 0.5f < x1 - 2 && y + 0.5f > y0 + 2 && y + 0.5f < y1 - 2) {
        ++inside;
        if (!isBackground) ++covered;
        colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
      }
    }
  // A box seen nearly face on fills most of its screen box, and its picture gives it many colours.
  EXPECT_GT(covered, inside * 6 / 10);
  EXPECT_GT(colours.size(), 8u);
}

}  // namespace
}  // namespace engine
