// The shipped scenes drawn with each component field taken out in turn: cameras, renderers,
// images and effects missing a reference or a value draw what they can and never crash.
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/render/render_texture.h"
#include "engine/io/assets.h"
#include "engine/core/scene_catalog.h"
#include "engine/scene/scene_loader.h"
#include "render/render_support.h"
#include "support/process.h"

namespace engine::testing_render {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Walks depth first, the object's own components before its children, and adds one pointer per
// component field. The second component of the first object with a field "f" gives
// /objects/0/components/1/f. The "type" key is passed over, so a component always keeps its kind.
void FieldsOf(const json& object, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
  if (object.contains("components"))
    for (size_t i = 0; i < object["components"].size(); ++i)
      for (auto& item : object["components"][i].items())
        if (item.key() != "type") out.push_back(at / "components" / i / item.key());
  if (object.contains("children"))
    for (size_t i = 0; i < object["children"].size(); ++i) FieldsOf(object["children"][i], at / "children" / i, out);
}

// The parameter is a scene's name without its extension; the GL fixture supplies eng_ and Frame().
class RenderedSceneSweep : public GlTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RenderedSceneSweep, EachFieldLeftOutStillDraws) {
  const std::string scene = GetParam();
  const std::string dir = testing_support::MakeTempDir("render-sweep");
  Log::SetEcho(false);
  std::ifstream in(std::string(TILTWAY_SOURCE_DIR) + "/scenes/" + scene + ".scene.json");
  const json doc = json::parse(in);
  std::vector<json::json_pointer> fields;
  for (size_t i = 0; i < doc["objects"].size(); ++i) FieldsOf(doc["objects"][i], json::json_pointer("/objects") / i, fields);
  eng_->scenes().AddFolder(std::string(TILTWAY_SOURCE_DIR) + "/scenes");
  for (const auto& at : fields) {
    SCOPED_TRACE(scene + ": without " + at.to_string());
    // Each round starts from a fresh copy, so exactly one field is missing at a time.
    json variant = doc;
    variant[at.parent_pointer()].erase(at.back());
    // The stream is a temporary: it closes at the end of this statement, so the file is complete
    // before LoadScene() reads it.
    std::ofstream(dir + "/" + scene + ".scene.json") << variant.dump();
    eng_->scenes().Add(scene, dir + "/" + scene + ".scene.json");
    // Refusing the scene with either of these errors is a fair outcome; another kind of exception
    // still fails the test.
    try {
      eng_->LoadScene(scene);
      for (int f = 0; f < 3; ++f) Frame();
    } catch (const SceneError&) {
    } catch (const AssetError&) {
    }
    Log::TakeFrameLines();
  }
  Log::SetEcho(true);
  fs::remove_all(dir);
}

std::vector<std::string> ShippedScenes() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(std::string(TILTWAY_SOURCE_DIR) + "/scenes")) {
    const std::string file = entry.path().filename().string();
    // ".scene.json" has 11 characters, so "flat.scene.json" (15) gives its first 4, "flat".
    if (file.ends_with(".scene.json")) names.push_back(file.substr(0, file.size() - 11));
  }
  // The order of a directory listing is unspecified; sorting keeps the parameter numbers steady
  // between runs.
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(ShippedScenes, RenderedSceneSweep, ::testing::ValuesIn(ShippedScenes()));

}  // namespace
}  // namespace engine::testing_render
