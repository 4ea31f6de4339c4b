// Getting a coming scene ready ahead: its assets made and its programs met, nothing built or
// drawn, and a load already asked for left alone.
#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/gl_device.h"
#include "engine/io/assets.h"
#include "engine/core/scene_catalog.h"
#include "render/render_support.h"
#include "support/process.h"

namespace engine::testing_render {
namespace {

class PreloadTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip inside the base SetUp only returns from that function, so it has to be asked about
    // here before the engine is used.
    if (IsSkipped()) return;
    eng_->scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
    AddCamera(Vector3(0, 0, -5), Color(0.2f, 0.4f, 0.6f, 1));
  }
};

TEST_F(PreloadTest, MakesTheComingSceneReadyWithoutBuildingOrDrawingIt) {
  Frame();
  const std::vector<uint8_t> before = window_->ReadPixels();
  const size_t objects = eng_->objects().size();
  const size_t meshes = GlDevice::current()->gpuMeshCount();
  // If the material existed already, the checks after the preload would pass without the preload
  // having done anything.
  ASSERT_FALSE(Assets::Made("material/menu_ground_day"));

  Application::PreloadLevel("menu");
  for (const char* path : {"material/menu_ground_day", "material/hills_neon", "mesh/menu_runner", "skin/menu_large",
                           "texture/menu_cover"})
    EXPECT_TRUE(Assets::Made(path)) << path;
  EXPECT_GT(GlDevice::current()->gpuMeshCount(), meshes) << "its meshes were not drawn ahead";
  EXPECT_EQ(eng_->objects().size(), objects);
  EXPECT_EQ(Application::loadedLevelName(), "");
  // No frame is run between the two reads, so a difference could come only from the preload
  // itself.
  EXPECT_EQ(window_->ReadPixels(), before) << "the preparation drew on the screen";
}

TEST_F(PreloadTest, LeavesAPendingLoadAloneAndBadScenesToTheirLoad) {
  const std::string dir = testing_support::MakeTempDir("preload");
  std::ofstream(dir + "/broken.scene.json") << R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})";
  eng_->scenes().Add("broken", dir + "/broken.scene.json");
  Frame();
  // Takes away what was logged up to here, so that the final check sees only lines from the load
  // and the preloads.
  Log::TakeFrameLines();

  // The load is still pending when the preloads come in. They cover a good scene, one with an
  // unknown component type and a name this test never adds, and after the frame "launch" must
  // still be the level that is loaded.
  Application::LoadLevel("launch");
  for (const char* name : {"menu", "broken", "nowhere"}) Application::PreloadLevel(name);
  Frame();
  EXPECT_EQ(Application::loadedLevelName(), "launch");
  EXPECT_TRUE(Log::TakeFrameLines().empty()) << "a preparation that cannot be done says nothing: the load will";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::testing_render
