// Hot reload: a saved scene or shader is taken into the running game within the frame its change
// is seen, and a broken one is refused with one logged line while the old one keeps running.
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/type_info.h"
#include "engine/render/gl_device.h"
#include "engine/render/shader.h"
#include "engine/scene/model.h"
#include "engine/core/scene_catalog.h"
#include "engine/tools/hot_reload.h"
#include "assets/gltf_writer.h"
#include "tools/gl_fixture.h"

namespace engine::testing_tools {

// A class-wide value that every new instance resets, as game state often is.
class ResetsOnAwake : public ScriptComponent {
  ENGINE_TYPE(ResetsOnAwake, ScriptComponent)
 public:
  // Listing level as a global tells the type table it is class-wide, apart from any instance; the
  // reload test expects such values to be kept.
  static void Describe(TypeInfo<ResetsOnAwake>& t) { t.global("level", &level); }
  static inline int level = 0;
  void Awake() override { level = 0; }
};
ENGINE_REGISTER_PROGRAM_TYPE(ResetsOnAwake)

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, gone afterwards.
struct TempDir {
  fs::path path;
  // The process id and the test's name keep runs side by side out of each other's folders.
  // Leftovers go first, and the shaders folder is made here because opening a file for writing
  // does not create its folder.
  TempDir() {
    path = fs::temp_directory_path() / ("tiltway_reload_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path / "shaders");
  }
  ~TempDir() { fs::remove_all(path); }
  // Writes a file and moves its time on, so a change is seen however coarse the clock is.
  void Write(const std::string& name, const std::string& text) const {
    fs::path p = path / name;
    const bool existed = fs::exists(p);
    // The new time counts from the file's old one, not from the clock, so a row of quick writes
    // gets strictly rising times. The stream is a temporary, closed at the end of its statement;
    // closing it after the time was set could put the time back.
    auto before = existed ? fs::last_write_time(p) : fs::file_time_type{};
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    if (existed) fs::last_write_time(p, before + std::chrono::seconds(1));
  }
  std::string Of(const std::string& name) const { return (path / name).string(); }
};

std::string SceneWith(const std::string& object) {
  return R"({"objects": [{"name": ")" + object + R"(", "components": [{"type": "ResetsOnAwake"}]}]})";
}

TEST(HotReload, ASavedSceneReloadsAtOnceKeepingClassWideValues) {
  TempDir dir;
  dir.Write("hot.scene.json", SceneWith("Before"));
  Engine eng;
  eng.scenes().Add("hot", dir.Of("hot.scene.json"));
  eng.LoadScene("hot");
  eng.RunFrame(1.0f / 60);
  // Made after the first write, so the poll that follows finds the files as they were when
  // watching began. Later polls return how many changes were taken in.
  HotReload reload(eng);
  EXPECT_EQ(reload.Poll(), 0) << "nothing changed yet";

  // Seven cannot come from the new scene by itself: its ResetsOnAwake sets level to 0 in Awake, so
  // the value has to be put back after that.
  ResetsOnAwake::level = 7;
  dir.Write("hot.scene.json", SceneWith("After"));
  EXPECT_EQ(reload.Poll(), 1);
  eng.RunFrame(1.0f / 60);
  EXPECT_EQ(GameObject::Find("Before"), nullptr);
  EXPECT_NE(GameObject::Find("After"), nullptr) << "the new scene runs in the next frame";
  EXPECT_EQ(ResetsOnAwake::level, 7) << "the class-wide value survives the reload";
  EXPECT_EQ(reload.Poll(), 0) << "a change is taken once";
}

TEST(HotReload, ABrokenSceneEditLogsOneLineAndKeepsTheScene) {
  TempDir dir;
  dir.Write("hot.scene.json", SceneWith("Kept"));
  Engine eng;
  eng.scenes().Add("hot", dir.Of("hot.scene.json"));
  eng.LoadScene("hot");
  HotReload reload(eng);
  // Empties the log of lines from the load, so the single line counted in the loop belongs to the
  // broken edit.
  Log::TakeFrameLines();
  // Each way an edit goes wrong: cut off mid-save, a type that does not exist, a bad value.
  const std::vector<std::pair<std::string, std::string>> broken = {
      {"cut off", R"({"objects": [{"name": "Half)"},
      {"unknown type", R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})"},
      {"bad value", R"({"objects": [{"name": "X", "position": "up"}]})"},
  };
  for (const auto& [what, text] : broken) {
    dir.Write("hot.scene.json", text);
    // A refused edit is not counted. A frame runs before the checks, so a scene half swapped in
    // would show as a missing object.
    EXPECT_EQ(reload.Poll(), 0) << what;
    eng.RunFrame(1.0f / 60);
    EXPECT_NE(GameObject::Find("Kept"), nullptr) << what << ": the running scene stays";
    std::vector<std::string> lines = Log::TakeFrameLines();
    ASSERT_EQ(lines.size(), 1u) << what;
    EXPECT_NE(lines[0].find("hot.scene.json"), std::string::npos) << lines[0];
    EXPECT_NE(reload.problem().find("hot.scene.json"), std::string::npos);
  }
  dir.Write("hot.scene.json", SceneWith("Mended"));
  EXPECT_EQ(reload.Poll(), 1);
  EXPECT_TRUE(reload.problem().empty()) << "a good edit clears the problem";
}

TEST(HotReload, ARecipeEditRemakesThatAssetAndABrokenManifestKeepsTheOld) {
  Engine eng;  // the assets are an engine's
  TempDir dir;
  auto manifest = [](int height) {
    return R"({"mesh": {"post": {"recipe": "cylinder", "radius": 0.5, "height": )" + std::to_string(height) +
           R"(, "segments": 8}, "slab": {"recipe": "cube"}}})";
  };
  dir.Write("props.assets.json", manifest(2));
  dir.Write("hot.scene.json", SceneWith("Props"));
  Assets::Clear();
  Assets::AddFolder(dir.path.string());
  eng.scenes().Add("hot", dir.Of("hot.scene.json"));
  eng.LoadScene("hot");
  std::shared_ptr<Asset> post = Assets::Get("mesh/post"), slab = Assets::Get("mesh/slab");
  HotReload reload(eng);

  dir.Write("props.assets.json", manifest(5));
  EXPECT_EQ(reload.Poll(), 1);
  EXPECT_NE(Assets::Get("mesh/post"), post) << "the changed recipe is made anew";
  EXPECT_EQ(Assets::Get("mesh/slab"), slab) << "an unchanged one is kept";
  post = Assets::Get("mesh/post");

  Log::TakeFrameLines();
  dir.Write("props.assets.json", R"({"mesh": {"post": )");
  EXPECT_EQ(reload.Poll(), 0);
  EXPECT_EQ(Log::TakeFrameLines().size(), 1u);
  EXPECT_NE(reload.problem().find("props.assets.json"), std::string::npos) << reload.problem();
  EXPECT_EQ(Assets::Get("mesh/post"), post) << "the old recipes stay";
  Assets::Clear();
}

// A binary model file whose root is named "Binary Markers" rather than "Markers".
std::string RenamedMarkers() {
  std::string gltf = testing_assets::MarkerGltf(/*binary=*/true);
  gltf.replace(gltf.find("\"Markers\""), 9, "\"Binary Markers\"");
  return testing_assets::Glb(gltf, testing_assets::MarkerBuffer());
}

// Loads a scene of one object, Prop, showing the model "prop" of the manifest already written in
// `dir`, with the shipped shaders beside it (a model's materials go onto the lit shader).
void LoadPropScene(Engine& eng, TempDir& dir) {
  dir.Write("hot.scene.json", R"({"objects": [{"name": "Prop", "model": "prop"}]})");
  fs::copy(fs::path(TILTWAY_SOURCE_DIR) / "assets/shaders", dir.path / "shaders",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  Assets::Clear();
  Assets::AddFolder(dir.path.string());
  eng.scenes().Add("hot", dir.Of("hot.scene.json"));
  eng.LoadScene("hot");
  eng.RunFrame(1.0f / 60);
}

// A model whose file is swapped for a broken one and then a good one, through the real model
// reader: the refused edit must not stop the next good one from being taken.
TEST(HotReload, AManifestEditAfterARefusedOneIsStillTaken) {
  if (!Model::ReadsSources()) GTEST_SKIP() << "a build without assimp reads no model source written here";
  Engine eng;  // the assets are an engine's
  TempDir dir;
  dir.Write("prop.gltf", testing_assets::MarkerGltf());
  dir.Write("broken.glb", testing_assets::Glb(R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [{)"));
  dir.Write("good.glb", RenamedMarkers());
  auto manifest = [](const std::string& file) { return R"({"model": {"prop": {"file": ")" + file + R"("}}})"; };
  dir.Write("props.assets.json", manifest("prop.gltf"));
  LoadPropScene(eng, dir);
  ASSERT_NE(GameObject::Find("Prop/Markers"), nullptr);
  HotReload reload(eng);

  Log::TakeFrameLines();
  dir.Write("props.assets.json", manifest("broken.glb"));
  reload.Poll();
  EXPECT_NE(reload.problem().find("broken.glb"), std::string::npos) << reload.problem();

  dir.Write("props.assets.json", manifest("good.glb"));
  EXPECT_EQ(reload.Poll(), 1) << "the mended model is taken";
  eng.RunFrame(1.0f / 60);
  EXPECT_TRUE(reload.problem().empty()) << reload.problem();
  EXPECT_NE(GameObject::Find("Prop/Binary Markers"), nullptr) << "the scene shows the good file";
  Assets::Clear();
}

// A file a recipe names is watched like the manifest: saving it over remakes its asset and the
// scene shows the new one; a file no asset was made from yet is left for its first use.
TEST(HotReload, ASavedFileThatARecipeNamesIsReadAgain) {
  if (!Model::ReadsSources()) GTEST_SKIP() << "a build without assimp reads no model source written here";
  Engine eng;
  TempDir dir;
  dir.Write("prop.glb", testing_assets::Glb(testing_assets::MarkerGltf(/*binary=*/true), testing_assets::MarkerBuffer()));
  dir.Write("unused.glb", RenamedMarkers());
  dir.Write("props.assets.json", R"({"model": {"prop": {"file": "prop.glb"}, "unused": {"file": "unused.glb"}}})");
  LoadPropScene(eng, dir);
  ASSERT_NE(GameObject::Find("Prop/Markers"), nullptr);
  HotReload reload(eng);

  dir.Write("unused.glb", testing_assets::Glb(testing_assets::MarkerGltf(/*binary=*/true), testing_assets::MarkerBuffer()));
  EXPECT_EQ(reload.Poll(), 0) << "nothing was made from it";
  dir.Write("prop.glb", RenamedMarkers());
  EXPECT_EQ(reload.Poll(), 1);
  eng.RunFrame(1.0f / 60);
  EXPECT_NE(GameObject::Find("Prop/Binary Markers"), nullptr) << "the scene shows the saved file";
  EXPECT_EQ(reload.Poll(), 0) << "a change is taken once";
  Assets::Clear();
}

const std::string kProbeShader = R"(// a test shader
#common
uniform mat4 uViewProjection;
#pass
#vertex
in vec3 aPosition;
void main() { gl_Position = uViewProjection * vec4(aPosition, 1.0); }
#fragment
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }
)";

TEST_F(ToolsGlTest, AShaderEditThatFailsKeepsTheOldProgramAndNamesFileAndLine) {
  TempDir dir;
  dir.Write("shaders/probe.glsl", kProbeShader);
  Assets::Clear();
  Assets::AddFolder(dir.path.string());
  std::shared_ptr<Shader> probe = Shader::Find("probe");
  ASSERT_TRUE(probe);
  GlProgram* before = probe->Program(0, 0);
  ASSERT_TRUE(before);
  const unsigned id = before->id;
  HotReload reload(*eng_);

  // Line 10 of the file loses its semicolon.
  std::string bad = kProbeShader;
  bad.replace(bad.rfind("1.0);"), 5, "1.0)");
  dir.Write("shaders/probe.glsl", bad);
  EXPECT_EQ(reload.Poll(), 0);
  ASSERT_TRUE(probe->Program(0, 0));
  EXPECT_EQ(probe->Program(0, 0)->id, id) << "the old program still draws";
  EXPECT_NE(reload.problem().find(dir.Of("shaders/probe.glsl") + ":10("), std::string::npos)
      << "the message names the file and the line: " << reload.problem();

  // A directive that does not parse is refused the same way.
  dir.Write("shaders/probe.glsl", kProbeShader + std::string("#blend sideways\n"));
  EXPECT_EQ(reload.Poll(), 0);
  EXPECT_NE(reload.problem().find("probe.glsl:11"), std::string::npos) << reload.problem();

  std::string green = kProbeShader;
  green.replace(green.find("1.0, 0.0, 0.0"), 13, "0.0, 1.0, 0.0");
  dir.Write("shaders/probe.glsl", green);
  EXPECT_EQ(reload.Poll(), 1);
  EXPECT_EQ(Shader::Find("probe"), probe) << "the same shader object, so materials keep it";
  ASSERT_TRUE(probe->Program(0, 0));
  EXPECT_NE(probe->Program(0, 0)->id, id) << "the new program";
  EXPECT_TRUE(reload.problem().empty());
}

}  // namespace
}  // namespace engine::testing_tools
