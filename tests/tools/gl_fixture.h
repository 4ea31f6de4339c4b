#pragma once
// An offscreen GL context for the tool tests, with the renderer and the debug draw module on an
// engine of its own; a test skips when no context can be made.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/gui/gui_module.h"
#include "engine/input/screen.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"
#include "engine/io/assets.h"
#include "engine/core/debug.h"
#include "engine/tools/debug_draw.h"
#include "support/needs.h"

namespace engine::testing_tools {

class ToolsGlTest : public testing::Test {
 protected:
  static constexpr int kSize = 96;
  static void SetUpTestSuite() {
    WindowConfig c;
    c.width = c.height = kSize;
    c.offscreen = true;
    std::string why;
    window_ = Window::Open(c, why);
    ready_ = window_ && GlDevice::Create();
  }
  static void TearDownTestSuite() {
    GlDevice::Destroy();  // the shaders went with each test's engine
    window_.reset();
  }
  void SetUp() override {
    if (!ready_) TILTWAY_SKIP_OR_FAIL_IN_CI("no OpenGL 3.3 context can be made here");
    eng_ = std::make_unique<Engine>();  // first: the screen and the assets are the engine's
    Screen::SetResolution(kSize, kSize);
    Assets::Clear();
    Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
    eng_->AddModule(&renderer_);
    eng_->AddModule(&debugDraw_);
    eng_->AddModule(&gui_);
  }
  void TearDown() override {
    eng_.reset();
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

  static inline std::unique_ptr<Window> window_;
  static inline bool ready_ = false;
  RenderModule renderer_;
  DebugDrawModule debugDraw_;
  GuiModule gui_;
  std::unique_ptr<Engine> eng_;
};

}  // namespace engine::testing_tools
