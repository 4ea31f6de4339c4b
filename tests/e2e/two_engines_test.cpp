// Two engines in one process: each has its own clock, input, random stream, assets, GUI, render
// lists, physics and class-wide values, so stepping them in turn shows what each shows alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/debug.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/gui/gui_module.h"
#include "engine/input/device.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/io/assets.h"
#include "engine/io/json_value.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "engine/core/scene_catalog.h"
#include "engine/scene/value_paths.h"
#include "engine/storage/prefs.h"
#include "support/frame_driver.h"
#include "support/process.h"

namespace {

using testing_support::FrameDriver;

// One headless engine on a shipped scene, as the runner sets one up.
struct Headless {
  // The body runs after the members are built, so eng exists by the time the static calls on
  // Assets, Input, Random and Screen are made. Those calls name no engine, so the setup is right
  // only if they reach the one just built, even while another Headless is alive.
  Headless(const std::string& scene, const std::vector<std::pair<std::string, engine::Value>>& choices) {
    eng.AddModule(&gui);
    eng.AddModule(&audio);
    const std::string source = TILTWAY_SOURCE_DIR;
    engine::Assets::AddFolder(source + "/assets");
    engine::Input::LoadConfig(source + "/assets/input.json");
    engine::Random::InitState(1);
    engine::Screen::SetResolution(1024, 768);
    engine::Device::setGeneration(10);
    eng.scenes().AddFolder(source + "/scenes");
    eng.LoadScene(scene);
    // The choices go in once the scene is loaded and before the first Step, so frame 0 already
    // runs with them. A failed write is reported with EXPECT because gtest's ASSERT macros return
    // from the function and cannot be used in a constructor.
    for (const auto& [path, value] : choices) EXPECT_TRUE(engine::ValuePaths::Write(eng, path, value, nullptr)) << path;
    drive = std::make_unique<FrameDriver>(eng);
  }

  // One frame, written down as the trace would: time, scene, every value, GUI, sounds and log.
  void Step() {
    // trace gains its line at the end of each call, so its size is the number of the frame about
    // to run. The touch begun in frame 30 is held until frame 45 ends it, and the script is the
    // same whichever scene is loaded.
    const int frame = static_cast<int>(trace.size());
    if (frame == 20) drive->Frame({FrameDriver::Tilt({0.4f, 0, -1})});
    else if (frame == 30) drive->Frame({FrameDriver::Touch(0, engine::TouchPhase::Began, {700, 300})});
    else if (frame == 45) drive->Frame({FrameDriver::Touch(0, engine::TouchPhase::Ended)});
    else drive->Frame();
    // These static reads name no engine either, so they must directly follow this engine's own
    // Frame, before the other engine is stepped.
    nlohmann::json line = {{"time", engine::Time::timeAsDouble()}, {"scene", eng.loadedSceneName()}};
    for (const char* pattern : {"*.*", "*:*.*"})
      for (const auto& [path, value] : engine::ValuePaths::Read(eng, pattern)) line["values"][path] = engine::ValueToJson(value);
    // push_back turns the null of a new key into an array, so a frame without GUI or sounds lacks
    // that key instead of holding an empty list.
    for (const engine::GuiRecord& g : engine::FrameRecord::gui())
      line["gui"].push_back({g.kind, g.text, g.screen.x, g.screen.y, g.screen.width, g.screen.height});
    for (const engine::SoundRecord& s : engine::FrameRecord::sounds()) line["sounds"].push_back({s.object, s.clip});
    line["log"] = engine::Log::TakeFrameLines();
    // Entries left in place would turn up again in a later frame's line.
    engine::FrameRecord::Clear();
    trace.push_back(line.dump());
  }

  // Members are destroyed in reverse order: drive goes before the engine it was built on, and gui
  // and audio, whose addresses eng was given, outlive it. Keep eng declared after the modules and
  // before drive.
  engine::GuiModule gui;
  engine::AudioModule audio{/*headless=*/true};
  engine::Engine eng;
  std::unique_ptr<FrameDriver> drive;
  std::vector<std::string> trace;
};

struct TwoEngines : ::testing::Test {
  void SetUp() override {
    engine::Log::SetEcho(false);
    dir = testing_support::MakeTempDir("two-engines");
    engine::Prefs::Open(dir + "/prefs.json");
  }
  void TearDown() override {
    engine::Prefs::Close();
    std::filesystem::remove_all(dir);
    engine::Log::SetEcho(true);
  }

  static constexpr int kFrames = 240;
  const std::vector<std::pair<std::string, engine::Value>> run = {
      {"MainMenu.uiScale", engine::Value(1)}, {"MainMenu.selectedRunner", engine::Value("sprinter")},
      {"MainMenu.currentTheme", engine::Value("themeDusk")}};
  std::string dir;
};

// The two scenes are first played alone, each in its own block so that its engine is gone before
// the next is built, and their traces are copied out as the reference. Then both engines live at
// once and take turns.
TEST_F(TwoEngines, SteppedInTurnEachShowsWhatItShowsAlone) {
  std::vector<std::string> gameAlone, playgroundAlone;
  {
    Headless game("game", run);
    for (int f = 0; f < kFrames; ++f) game.Step();
    gameAlone = game.trace;
  }
  {
    Headless playground("playground", {});
    for (int f = 0; f < kFrames; ++f) playground.Step();
    playgroundAlone = playground.trace;
  }
  // dump() puts no spaces between tokens, so the text can be searched for as written. Finding it
  // in frame 239 shows that the run is still in the game scene; otherwise much of the comparison
  // could be about some other scene.
  ASSERT_NE(gameAlone.back().find("\"scene\":\"game\""), std::string::npos) << gameAlone.back().substr(0, 200);

  Headless game("game", run);
  Headless playground("playground", {});
  for (int f = 0; f < kFrames; ++f) {
    game.Step();
    playground.Step();
  }
  ASSERT_EQ(game.trace.size(), gameAlone.size());
  // Going frame by frame, ASSERT stops at the first difference, which is where the engines began
  // to disturb each other; later frames would mostly repeat it.
  for (int f = 0; f < kFrames; ++f) {
    ASSERT_EQ(game.trace[f], gameAlone[f]) << "game, frame " << f;
    ASSERT_EQ(playground.trace[f], playgroundAlone[f]) << "playground, frame " << f;
  }
}

// A fresh engine starts from the program's class-wide values, whatever the engine before it left.
TEST_F(TwoEngines, AFreshEngineStartsFromTheProgramsClassWideValues) {
  std::vector<std::pair<std::string, engine::Value>> before;
  {
    engine::Engine first;
    // The snapshot has to come before the writes below, as it stands for the untouched values.
    before = engine::ValuePaths::Read(first, "*.*");
    // ASSERT matters here: if a write failed, nothing would have changed and the final comparison
    // would prove nothing.
    for (const char* path : {"RunController.health", "RunController.runDistance", "MainMenu.uiScale"})
      ASSERT_TRUE(engine::ValuePaths::Write(first, path, engine::Value(3), nullptr)) << path;
    ASSERT_TRUE(engine::ValuePaths::Write(first, "SegmentRecycler.currentSegmentName", engine::Value("Segment 2"), nullptr));
  }
  engine::Engine next;
  EXPECT_EQ(engine::ValuePaths::Read(next, "*.*"), before);
}

// The world's settings (gravity, the shaders' lod limit, debug drawing) and the pool of temporary
// render targets are each engine's own.
TEST_F(TwoEngines, EachKeepsItsOwnWorldSettings) {
  engine::Engine a;
  a.MakeCurrent();
  engine::Physics::setGravity(engine::Vector3(0, -1, 0));
  engine::Shader::setGlobalMaximumLOD(50);
  engine::Debug::SetEnabled(true);
  engine::Debug::DrawLine(engine::Vector3(), engine::Vector3(1, 0, 0), engine::Color::white(), 5);
  engine::RenderTexture::GetTemporary(8, 8);
  {
    engine::Engine b;
    b.MakeCurrent();
    EXPECT_EQ(engine::Physics::gravity(), engine::Vector3(0, -9.81f, 0));
    EXPECT_EQ(engine::Shader::globalMaximumLOD(), 1000);
    EXPECT_FALSE(engine::Debug::enabled());
    EXPECT_TRUE(engine::Debug::lines().empty());
    EXPECT_EQ(engine::RenderTexture::pooledCount(), 0u);
    // Switching back while b still exists means that b is not the current engine when it is
    // destroyed, and that the checks after the block read a's settings.
    a.MakeCurrent();
  }
  EXPECT_EQ(engine::Physics::gravity(), engine::Vector3(0, -1, 0));
  EXPECT_EQ(engine::Shader::globalMaximumLOD(), 50);
  EXPECT_TRUE(engine::Debug::enabled());
  EXPECT_EQ(engine::Debug::lines().size(), 1u);
  EXPECT_EQ(engine::RenderTexture::temporariesInUse(), 1u);
}

}  // namespace
