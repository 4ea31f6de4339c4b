#pragma once
// The menu's and the splash's scenes in miniature: an engine with its GUI, a fresh saved store,
// a 1024×768 screen; what the repaint pass drew is kept, and what it showed can be pressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_module.h"
#include "engine/input/device.h"
#include "engine/input/screen.h"
#include "engine/storage/prefs.h"
#include "support/frame_driver.h"
#include "support/process.h"

namespace testing_support {

struct FlowFixture : ::testing::Test {
  void SetUp() override {
    engine::Log::SetEcho(false);
    eng.AddModule(&gui);
    engine::Prefs::SetFaultHook(nullptr);
    prefsDir = MakeTempDir("flow-test");
    engine::Prefs::Open(prefsDir + "/prefs.json");
    engine::Screen::SetResolution(1024, 768);
    engine::Device::setGeneration(10);
    engine::FrameRecord::Clear();
  }
  void TearDown() override {
    engine::GUI::painter() = nullptr;
    engine::Prefs::SetFaultHook(nullptr);
    engine::Prefs::Close();
    std::filesystem::remove_all(prefsDir);
    engine::Device::setGeneration(10);
    engine::Log::SetEcho(true);
  }

  // One frame; what its repaint pass drew is kept in `shown`.
  void Frame(std::initializer_list<engine::InputEvent> events = {}) {
    engine::FrameRecord::Clear();
    drive.Frame(events);
    shown = engine::FrameRecord::gui();
    sounds += static_cast<int>(engine::FrameRecord::sounds().size());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // The first control of the last frame whose text starts with `prefix`.
  std::optional<engine::GuiRecord> Shown(const std::string& prefix, const std::string& kind = {}) const {
    for (const auto& g : shown)
      if (g.text.rfind(prefix, 0) == 0 && (kind.empty() || g.kind == kind)) return g;
    return std::nullopt;
  }
  static engine::Vector2 Centre(const engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
  // Presses and releases, inside one frame, the control the last frame showed with this text.
  void Press(const std::string& prefix) {
    auto g = Shown(prefix, "Button");
    ASSERT_TRUE(g) << "no button " << prefix;
    auto c = Centre(g->screen);
    Frame({FrameDriver::Pointer(engine::InputEvent::Pointer::Down, c),
           FrameDriver::Pointer(engine::InputEvent::Pointer::Up, c)});
  }

  engine::GuiModule gui;  // outlives the engine, which calls it while shutting down
  engine::Engine eng;
  FrameDriver drive{eng};
  std::vector<engine::GuiRecord> shown;
  int sounds = 0;  // plays started since the fixture began
  std::string prefsDir;
};

}  // namespace testing_support
