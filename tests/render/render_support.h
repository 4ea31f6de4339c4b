#pragma once
// The render tests' fixture: the offscreen one at 64x64, with helpers to draw and read a frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/math/color32.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "support/offscreen_test.h"

namespace engine::testing_render {

class GlTest : public testing_support::OffscreenTest<64, 64> {
 protected:
  static constexpr int kSize = 64;

  // Draws every camera, screen image and GUI control of a frame and reads the screen back.
  std::vector<Color32> Frame();
  static Color32 At(const std::vector<Color32>& px, int x, int y) {  // bottom-left origin
    return px[static_cast<size_t>(y * kSize + x)];
  }
  GameObject* AddCamera(const Vector3& position, const Color& background);
};

// A material of a shipped shader with its _Color; an object drawing a mesh with it.
std::shared_ptr<Material> ColorMaterial(const char* shader, const Color& color);
GameObject* AddMeshObject(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Vector3& at, int layer = 0);

// Channels within `tolerance` steps of each other.
testing::AssertionResult Near(const Color32& got, const Color32& want, int tolerance = 3);

}  // namespace engine::testing_render
