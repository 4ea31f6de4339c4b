#pragma once
// The one offscreen fixture of the GL tests: an app with an offscreen window and GL device for
// each test suite, and a fresh engine (with its own renderer and GUI modules, the screen of the
// window's size and the shipped assets) for each test. A test skips when no context can be made.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/platform/app.h"
#include "support/needs.h"

namespace testing_support {

template <int W, int H>
class OffscreenTest : public testing::Test {
 protected:
  static constexpr int kWidth = W, kHeight = H;

  static void SetUpTestSuite() {
    app_ = std::make_unique<engine::App>();
    app_->Boot(engine::AppConfig::Offscreen(W, H));
    const auto fault = app_->OpenDisplay();
    ready_ = !fault;
    if (fault) std::fprintf(stderr, "no GL context: %s\n", fault->message.c_str());
    window_ = app_->window();
    app_->CloseEngine();  // each test has its own
  }
  static void TearDownTestSuite() {
    window_ = nullptr;
    app_.reset();  // the engine, the device, then the window
  }
  void SetUp() override {
    if (!ready_) TILTWAY_SKIP_OR_FAIL_IN_CI("no OpenGL 3.3 context can be made here");
    NewEngine();
  }
  void TearDown() override {
    app_->CloseEngine();
    eng_ = nullptr;
  }
  // A fresh engine in place of the test's, with the screen, assets and modules as at the start.
  void NewEngine() {
    app_->NewEngine();
    eng_ = &app_->engine();
  }
  engine::RenderModule& renderer() { return app_->renderer(); }

  static inline std::unique_ptr<engine::App> app_;
  static inline engine::Window* window_ = nullptr;
  static inline bool ready_ = false;
  engine::Engine* eng_ = nullptr;
};

}  // namespace testing_support
