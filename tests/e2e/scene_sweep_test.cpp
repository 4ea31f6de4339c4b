// The shipped scenes with each component field taken out in turn, and with each kind of number
// pushed to the ends of its range: every variant is refused with a scene or asset error or plays a
// few frames of scripted input; none crashes or trips the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/gui/gui_module.h"
#include "engine/input/device.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/io/assets.h"
#include "engine/core/scene_catalog.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/value_paths.h"
#include "engine/storage/prefs.h"
#include "support/frame_driver.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::FrameDriver;

// Every scene that ships, by name.
std::vector<std::string> ShippedScenes() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(std::string(TILTWAY_SOURCE_DIR) + "/scenes")) {
    const std::string file = entry.path().filename().string();
    // 11 is the length of ".scene.json", so "launch.scene.json" becomes "launch".
    if (file.ends_with(".scene.json")) names.push_back(file.substr(0, file.size() - 11));
  }
  // A directory is listed in no particular order; sorting keeps the order of the tests the same on
  // every machine.
  std::sort(names.begin(), names.end());
  return names;
}

// A place in a scene: the JSON pointer of a component field, or of one number in it. `kind` is the
// same for the same number of objects alike (the lake's hundreds of tiles), which read it alike.
struct Spot {
  json::json_pointer at;
  std::string what, kind;
};

void FieldsOf(const json& object, const json::json_pointer& at, bool numbers, std::vector<Spot>& out) {
  const std::string name = object["name"].get<std::string>();
  if (numbers) {
    std::vector<std::string> types;
    if (object.contains("components"))
      for (const json& c : object["components"]) types.push_back(c["type"].get<std::string>());
    std::sort(types.begin(), types.end());
    std::string shape;
    for (const std::string& t : types) shape += " " + t;
    for (const char* key : {"position", "rotation", "scale"})
      if (object.contains(key))
        for (size_t k = 0; k < object[key].size(); ++k) {
          const std::string number = std::string(key) + "[" + std::to_string(k) + "]";
          out.push_back({at / key / k, number + " of " + name, number + " of an object with" + shape});
        }
  }
  if (object.contains("components"))
    for (size_t i = 0; i < object["components"].size(); ++i) {
      const json& c = object["components"][i];
      for (auto& item : c.items()) {
        if (item.key() == "type") continue;
        const json::json_pointer field = at / "components" / i / item.key();
        const std::string kind = c["type"].get<std::string>() + "." + item.key();
        if (!numbers || item.value().is_number()) out.push_back({field, kind + " of " + name, kind});
        else if (item.value().is_array())
          for (size_t k = 0; k < item.value().size(); ++k)
            if (item.value()[k].is_number()) {
              const std::string element = "[" + std::to_string(k) + "]";
              out.push_back({field / k, kind + element + " of " + name, kind + element});
            }
      }
    }
  if (object.contains("children"))
    for (size_t i = 0; i < object["children"].size(); ++i) FieldsOf(object["children"][i], at / "children" / i, numbers, out);
}

struct SceneSweep : ::testing::Test {
  void SetUp() override {
    // The assets and the input bindings are the engine's, so they are set up once it exists.
    engine::Assets::Clear();
    engine::Assets::AddFolder(std::string(TILTWAY_SOURCE_DIR) + "/assets");
    engine::Input::LoadConfig(std::string(TILTWAY_SOURCE_DIR) + "/assets/input.json");
    engine::Log::SetEcho(false);
    dir = testing_support::MakeTempDir("scene-sweep");
    engine::Prefs::Open(dir + "/prefs.json");
    engine::Screen::SetResolution(1024, 768);
    engine::Device::setGeneration(10);
    eng.AddModule(&gui);
    eng.AddModule(&audio);
    eng.scenes().AddFolder(std::string(TILTWAY_SOURCE_DIR) + "/scenes");
  }
  void TearDown() override {
    engine::Prefs::Close();
    fs::remove_all(dir);
    engine::Log::SetEcho(true);
  }

  static json Shipped(const std::string& scene) {
    std::ifstream in(std::string(TILTWAY_SOURCE_DIR) + "/scenes/" + scene + ".scene.json");
    return json::parse(in);
  }
  // Every field, or with `numbers` each kind of number once: the first of its kind in the file.
  static std::vector<Spot> Spots(const json& doc, bool numbers) {
    std::vector<Spot> out;
    for (size_t i = 0; i < doc["objects"].size(); ++i)
      FieldsOf(doc["objects"][i], json::json_pointer("/objects") / i, numbers, out);
    if (numbers) {
      std::set<std::string> seen;
      std::erase_if(out, [&](const Spot& s) { return !seen.insert(s.kind).second; });
    }
    return out;
  }

  // Loads the variant under the scene's own name and plays `frames` frames: a tilt, a touch, a
  // press in the middle of the screen and, half way, the end of a run.
  void Play(const std::string& scene, const json& variant, int frames) {
    // Each variant of a scene overwrites the one before it, so the folder holds one file per
    // scene.
    const std::string variants = dir + "/variants";
    fs::create_directories(variants);
    std::ofstream(variants + "/" + scene + ".scene.json") << variant.dump();
    eng.scenes().Add(scene, variants + "/" + scene + ".scene.json");
    // Progress saved by the variant before must not affect this one.
    engine::Prefs::DeleteAll();
    try {
      eng.LoadScene(scene);
      FrameDriver drive(eng);
      using engine::TouchPhase;
      using Pointer = engine::InputEvent::Pointer;
      for (int f = 0; f < frames; ++f) {
        // Falls on frame 20 of 40 or frame 6 of 12, in both cases after the last scripted input at
        // frame 5. The result is ignored, so a scene without a RunController plays on.
        if (f == frames / 2) engine::ValuePaths::Write(eng, "RunController.health", engine::Value(0), nullptr);
        if (f == 1) drive.Frame({FrameDriver::Tilt({0.3f, 0, -1})});
        else if (f == 2) drive.Frame({FrameDriver::Touch(0, TouchPhase::Began, {512, 384})});
        else if (f == 3) drive.Frame({FrameDriver::Touch(0, TouchPhase::Moved, {560, 384})});
        else if (f == 4) drive.Frame({FrameDriver::Touch(0, TouchPhase::Ended)});
        else if (f == 5) drive.Frame({FrameDriver::Pointer(Pointer::Down, {512, 384}), FrameDriver::Pointer(Pointer::Up, {512, 384})});
        else drive.Frame();
      }
    } catch (const engine::SceneError&) {
    } catch (const engine::AssetError&) {
    }
    // Log lines and frame records are static and would carry over into the next variant. These
    // steps stand after the catch blocks so that they also run when a variant is refused.
    engine::Log::TakeFrameLines();
    engine::FrameRecord::Clear();
    // Points the name back at the shipped file.
    eng.scenes().Add(scene, std::string(TILTWAY_SOURCE_DIR) + "/scenes/" + scene + ".scene.json");
  }

  // The modules are declared before the engine that is given their addresses. Members are
  // destroyed in reverse order, so the engine goes first, while both modules still exist.
  engine::GuiModule gui;
  engine::AudioModule audio{true};
  engine::Engine eng;
  std::string dir;
};

// One scene and what is done to each of its fields in turn: left out (no value) or set to a value.
struct Sweep {
  std::string scene;
  std::optional<double> value;
};

class SceneSweepTest : public SceneSweep, public ::testing::WithParamInterface<Sweep> {};

// There is nothing to compare: a variant passes if Play returns. Scene and asset errors are caught
// there, and any other exception fails the test.
TEST_P(SceneSweepTest, NoVariantCrashes) {
  const Sweep& sweep = GetParam();
  const json doc = Shipped(sweep.scene);
  for (const Spot& spot : Spots(doc, sweep.value.has_value())) {
    json variant = doc;
    if (!sweep.value) {
      SCOPED_TRACE(sweep.scene + ": without " + spot.what);
      // For /objects/0/components/1/color, this goes to the component at /objects/0/components/1
      // and erases its key "color".
      variant[spot.at.parent_pointer()].erase(spot.at.back());
      Play(sweep.scene, variant, 40);
      continue;
    }
    const double v = *sweep.value;
    SCOPED_TRACE(sweep.scene + ": " + spot.what + " = " + std::to_string(v));
    // Whole values are stored as integers so that the file says 0 and not 0.0, as a field that
    // expects an integer would have it. The bound of 3e9 lets both 32-bit limits through, but
    // keeps 1e38, which is also whole, out of a cast to int64_t that it would overflow.
    if (v == std::floor(v) && std::fabs(v) < 3e9) variant[spot.at] = static_cast<int64_t>(v);
    else variant[spot.at] = v;
    // 12 frames are enough for the inputs on frames 1 to 5 and the end of the run on frame 6.
    Play(sweep.scene, variant, 12);
  }
}

// The labels become part of test names, so they may hold only letters, digits and underscores.
// 1e38 is still below the largest float, about 3.4e38.
const std::pair<const char*, double> kExtremes[] = {
    {"Zero", 0.0}, {"MinusOne", -1.0}, {"Huge", 1e38}, {"MinusHuge", -1e38}, {"IntMax", 2147483647.0}, {"IntMin", -2147483648.0}};

// Gives seven sweeps per scene: one that leaves fields out and one for each of the six extremes.
std::vector<Sweep> AllSweeps() {
  std::vector<Sweep> out;
  for (const std::string& scene : ShippedScenes()) {
    out.push_back({scene, std::nullopt});
    for (const auto& extreme : kExtremes) out.push_back({scene, extreme.second});
  }
  return out;
}

// Names must be unique within the suite, as in launch_EachFieldLeftOut or launch_EachNumberIntMax.
// Comparing doubles with == is exact here because each value was copied from the same table.
std::string SweepName(const ::testing::TestParamInfo<Sweep>& info) {
  const Sweep& s = info.param;
  if (!s.value) return s.scene + "_EachFieldLeftOut";
  for (const auto& extreme : kExtremes)
    if (extreme.second == *s.value) return s.scene + "_EachNumber" + extreme.first;
  return s.scene;
}

// The scenes folder is read when the list of tests is built, so a new scene file gets its sweeps
// without a change here.
INSTANTIATE_TEST_SUITE_P(ShippedScenes, SceneSweepTest, ::testing::ValuesIn(AllSweeps()), SweepName);

}  // namespace
