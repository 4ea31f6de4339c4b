#pragma once
// The tool tests' fixture: the offscreen one at 96x96, with the debug draw module on each engine.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/core/debug.h"
#include "engine/io/assets.h"
#include "engine/tools/debug_draw.h"
#include "support/offscreen_test.h"

namespace engine::testing_tools {

class ToolsGlTest : public testing_support::OffscreenTest<96, 96> {
 protected:
  static constexpr int kSize = 96;
  void SetUp() override {
    OffscreenTest::SetUp();
    if (eng_) eng_->AddModule(&debugDraw_);
  }
  void TearDown() override {
    OffscreenTest::TearDown();
    Debug::SetEnabled(false);
  }
  // A camera at `position` looking along +z over a black background.
  Camera* AddCamera(const Vector3& position) {
    GameObject* go = GameObject::Create("Camera");
    go->tag = "MainCamera";
    go->transform()->setPosition(position);
    auto* cam = go->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::black();
    return cam;
  }
  // Runs a frame and reads the picture back, rows from the bottom, RGBA.
  std::vector<uint8_t> Frame() {
    eng_->RunFrame(1.0f / 60.0f);
    std::vector<uint8_t> top = window_->ReadPixels();
    std::vector<uint8_t> px(top.size());
    const size_t row = kSize * 4;
    for (int y = 0; y < kSize; ++y)
      std::copy_n(&top[static_cast<size_t>(kSize - 1 - y) * row], row, &px[static_cast<size_t>(y) * row]);
    return px;
  }
  // Pixels in a box of the picture for which `match(r, g, b)` holds.
  template <class F>
  static int Count(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1, F match) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(kSize, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kSize, x1); ++x) {
        const uint8_t* p = &px[static_cast<size_t>((y * kSize + x) * 4)];
        n += match(p[0], p[1], p[2]) ? 1 : 0;
      }
    return n;
  }

  DebugDrawModule debugDraw_;  // outlives each engine of the test
};

}  // namespace engine::testing_tools
