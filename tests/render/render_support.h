#pragma once
// An offscreen GL context shared by the render tests; a test skips when none can be made.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/gui/gui_module.h"
#include "engine/math/color32.h"
#include "engine/platform/window.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine::testing_render {

class GlTest : public testing::Test {
 protected:
  static constexpr int kSize = 64;
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Draws every camera, screen image and GUI control of a frame and reads the screen back.
  std::vector<Color32> Frame();
  static Color32 At(const std::vector<Color32>& px, int x, int y) {  // bottom-left origin
    return px[static_cast<size_t>(y * kSize + x)];
  }
  GameObject* AddCamera(const Vector3& position, const Color& background);
  // A fresh engine in place of the test's, with the screen, assets and modules as at the start.
  void NewEngine();

  static inline std::unique_ptr<Window> window_;
  static inline bool ready_ = false;
  GuiModule gui_;
  RenderModule renderer_;
  std::unique_ptr<Engine> eng_;
};

// A material of a shipped shader with its _Color; an object drawing a mesh with it.
std::shared_ptr<Material> ColorMaterial(const char* shader, const Color& color);
GameObject* AddMeshObject(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Vector3& at, int layer = 0);

// Channels within `tolerance` steps of each other.
testing::AssertionResult Near(const Color32& got, const Color32& want, int tolerance = 3);

}  // namespace engine::testing_render
