/*
 * Checks the smaller scene components: those that follow the current theme, the terrain and its
 * collider, the spinner and the swipe nudge. Most tests build their objects in code, while the
 * theme terrain tests write scene files to a temporary folder and load them through the engine's
 * catalog. The theme is a class-wide value of the menu, so a test sets it, runs a frame for the
 * components to react, and then reads the camera, renderer, audio source or terrain. Sounds are
 * counted from the frame record, which is cleared just before the stretch of frames that matters.
 */
#include <filesystem>
#include <functional>
#include <fstream>

#include "engine/core/game_object.h"
#include "engine/physics/terrain_collider.h"
#include "engine/render/camera.h"
#include "engine/render/terrain.h"
#include "engine/core/scene_catalog.h"
#include "run/course_fixture.h"
#include "run/spinner.h"
#include "run/swipe_nudge.h"
#include "run/theme_material.h"
#include "run/theme_music.h"
#include "run/theme_sky_colour.h"
#include "run/theme_terrain.h"
#include "support/process.h"

using namespace engine;
using game::MainMenu;
using testing_support::FrameDriver;
namespace lit = game::literals;

namespace {
struct SceneComponentsTest : testing_support::CourseFixture {
  // One object carrying the camera, renderer and audio source the three theme components act on.
  void BuildThemed() {
    auto* g = GameObject::Create("Themed");
    camera = g->AddComponent<Camera>();
    renderer = g->AddComponent<MeshRenderer>();
    audio = g->AddComponent<AudioSource>();
    // With this off, a sound in the record was started by the music component and not by the
    // source itself.
    audio->playOnAwake = false;
    audio->setLoop(true);
    g->AddComponent<game::ThemeSkyColour>();
    auto* m = g->AddComponent<game::ThemeMaterial>();
    auto* music = g->AddComponent<game::ThemeMusic>();
    // The order fixes the indexes used below: 0 is tier1, 1 the default, 2 tier2 and 3 tier3. Each
    // material and clip bears the name that the theme table expects.
    for (const char* n : {"tier1", "default", "tier2", "tier3"}) {
      auto mat = std::make_shared<Material>(nullptr);
      mat->name = n;
      materials.push_back(mat);
      // Four seconds, far longer than the half second that the restart test listens for.
      clips.push_back(AudioClip::Create(n, 44100 * 4, 1, 44100));
    }
    m->tier1Material = materials[0];
    m->defaultThemeMaterial = materials[1];
    m->tier2Material = materials[2];
    m->tier3Material = materials[3];
    music->tier1Clip = clips[0];
    music->defaultThemeClip = clips[1];
    music->tier2Clip = clips[2];
    music->tier3Clip = clips[3];
  }
  Camera* camera = nullptr;
  MeshRenderer* renderer = nullptr;
  AudioSource* audio = nullptr;
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<std::shared_ptr<AudioClip>> clips;
};

// One theme id with the sky colour, material and clip it should bring.
struct ThemeCase {
  const char* theme;
  Color32 sky;
  const char* look;  // the material's and the clip's name
};
// The last row is an id that no theme has; it is expected to look and sound like tier3.
const ThemeCase kThemes[] = {{lit::defaultTheme, Color32(255, 186, 110, 5), "default"},
                             {lit::themeTier1, Color32(213, 169, 255, 5), "tier1"},
                             {lit::themeTier2, Color32(110, 164, 255, 5), "tier2"},
                             {lit::themeTier3, Color32(195, 255, 150, 5), "tier3"},
                             {"noSuchTheme", Color32(195, 255, 150, 5), "tier3"}};
}  // namespace

TEST_F(SceneComponentsTest, EachThemeGivesItsSkyMaterialAndMusicAtStart) {
  for (const ThemeCase& c : kThemes) {
    MainMenu::currentTheme = c.theme;
    BuildThemed();
    FrameRecord::Clear();
    drive.Frame();
    EXPECT_EQ(Color32(camera->backgroundColor), c.sky) << c.theme;
    // The alpha of 5 counts in 255ths, so as a float it is about 0.0196.
    EXPECT_NEAR(camera->backgroundColor.a, 5.0f / 255.0f, 1e-6) << c.theme;
    EXPECT_EQ(renderer->sharedMaterial()->name, c.look) << c.theme;
    ASSERT_NE(audio->clip, nullptr);
    EXPECT_EQ(audio->clip->name, c.look) << c.theme;
    EXPECT_TRUE(audio->isPlaying()) << c.theme;
    EXPECT_EQ(Plays(c.look), 1) << c.theme;
    // The object has to go before the next theme is set. Left in the scene, it would follow that
    // theme as well and start the clip a second time, making the count 2.
    Object::DestroyImmediate(camera->gameObject());
    materials.clear();
    clips.clear();
  }
}

TEST_F(SceneComponentsTest, AThemeChangeWhileRunningIsFollowedAndTheMusicNeverRestarts) {
  MainMenu::currentTheme = lit::defaultTheme;
  BuildThemed();
  drive.Frame();
  FrameRecord::Clear();
  // Half a second of frames, in which a component that started its clip on each update would leave
  // 30 sounds.
  drive.Frames(30);
  EXPECT_TRUE(FrameRecord::sounds().empty());  // the clip keeps playing, not started again
  MainMenu::currentTheme = lit::themeTier2;
  drive.Frame();
  EXPECT_EQ(Color32(camera->backgroundColor), Color32(110, 164, 255, 5));
  EXPECT_EQ(renderer->sharedMaterial()->name, "tier2");
  EXPECT_EQ(audio->clip->name, "tier2");
  EXPECT_EQ(Plays("tier2"), 1);
  // Switching to a theme whose clip is already playing starts nothing.
  MainMenu::currentTheme = lit::themeTier3;
  // Lets the tier3 clip start before the record is cleared. The unknown id then selects the same
  // clip, so any sound recorded afterwards would be a restart.
  drive.Frame();
  FrameRecord::Clear();
  MainMenu::currentTheme = "noSuchTheme";
  drive.Frames(3);
  EXPECT_TRUE(FrameRecord::sounds().empty());
}

namespace {
// Writes two scenes with the same four themed terrains, one under the game scene's name and one
// under another, so that only the scene's name can explain a difference in behaviour.
struct TerrainSceneTest : SceneComponentsTest {
  void SetUp() override {
    SceneComponentsTest::SetUp();
    dir = testing_support::MakeTempDir("terrain-scenes");
    std::string objects;
    for (const char* id : {lit::defaultTheme, lit::themeTier1, lit::themeTier2, lit::themeTier3}) {
      if (!objects.empty()) objects += ",";
      objects += std::string(R"({"name": ")") + id + R"(", "components": [
        {"type": "Terrain", "size": [40, 10, 40], "resolutionX": 5, "resolutionZ": 5},
        {"type": "TerrainCollider"}, {"type": "ThemeTerrain", "themeId": ")" + id + R"("}]})";
    }
    for (const char* scene : {lit::gameSceneName, "elsewhere"})
      std::ofstream(dir + "/" + scene + ".scene.json") << R"({"objects": [)" + objects + "]}";
    // The folder is added once both files are complete, and TearDown deletes it again.
    eng.scenes().AddFolder(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    SceneComponentsTest::TearDown();
  }
  std::string dir;
};
}  // namespace

TEST_F(TerrainSceneTest, OnlyTheCurrentThemesTerrainStaysOn) {
  struct Case { const char* scene; bool othersKept; };
  for (Case c : {Case{lit::gameSceneName, false}, Case{"elsewhere", true}}) {
    MainMenu::currentTheme = lit::themeTier2;
    eng.LoadScene(c.scene);
    drive.Frame();
    for (const char* id : {lit::defaultTheme, lit::themeTier1, lit::themeTier2, lit::themeTier3}) {
      GameObject* g = GameObject::Find(id);
      const bool current = std::string(id) == lit::themeTier2;
      // In the game scene the terrains of other themes are gone altogether. Elsewhere they are
      // still found, but with terrain and collider switched off.
      ASSERT_EQ(g != nullptr, current || c.othersKept) << c.scene << " " << id;
      if (!g) continue;
      EXPECT_EQ(g->GetComponent<Terrain>()->enabled(), current) << c.scene << " " << id;
      EXPECT_EQ(g->GetComponent<TerrainCollider>()->enabled(), current) << c.scene << " " << id;
    }
  }
  // Outside the game scene a later theme change switches terrains over.
  MainMenu::currentTheme = lit::themeTier1;
  // The scene loaded last is the one called elsewhere, where all four objects still exist, so
  // tier1 can be switched on again.
  drive.Frame();
  EXPECT_TRUE(GameObject::Find(lit::themeTier1)->GetComponent<Terrain>()->enabled());
  EXPECT_FALSE(GameObject::Find(lit::themeTier2)->GetComponent<Terrain>()->enabled());
}

TEST_F(SceneComponentsTest, TerrainHeightsAreAValleyBetweenHillsAndReachTheCollider) {
  auto* g = GameObject::Create("Terrain");
  // The collider gets its resolution only through the terrain's Rebuild; nothing here sets it
  // directly.
  auto* collider = g->AddComponent<TerrainCollider>();
  auto* t = g->AddComponent<Terrain>();
  t->size = Vector3(400, 100, 400);
  t->resolutionX = 41;
  t->resolutionZ = 21;
  // Centre 200 and half width 50 make x from 150 to 250 flat, and slopes of 50 end at 100 and 300.
  // The samples at 200 and 245 thus lie in the valley, and those at 5 and 395 well out in the
  // hills.
  t->valleyCenter = 200;
  t->valleyHalfWidth = 50;
  t->slopeWidth = 50;
  t->Rebuild();
  EXPECT_EQ(collider->resolutionX(), 41);
  EXPECT_EQ(collider->resolutionZ(), 21);
  EXPECT_EQ(t->mesh()->vertexCount(), 41 * 21);
  for (float z : {0.0f, 150.0f, 400.0f}) {
    EXPECT_FLOAT_EQ(t->SampleHeight(Vector3(200, 0, z)), 0) << z;   // the valley is flat
    EXPECT_FLOAT_EQ(t->SampleHeight(Vector3(245, 0, z)), 0) << z;
    EXPECT_GT(t->SampleHeight(Vector3(5, 0, z)), 30) << z;           // the hills rise on both sides
    EXPECT_GT(t->SampleHeight(Vector3(395, 0, z)), 30) << z;
  }
  // Stored heights are fractions from 0 to 1, while SampleHeight above gives values on the scale
  // of the size's 100.
  for (float h : t->heights()) {
    EXPECT_GE(h, 0);
    EXPECT_LE(h, 1);
  }
}

TEST_F(SceneComponentsTest, TerrainsShareWhatEqualFieldsMakeAndNothingElse) {
  // Each terrain starts from the same fields and is changed before Rebuild, so it differs from the
  // base in the changed field alone.
  auto make = [](const std::function<void(Terrain&)>& change) {
    auto* t = GameObject::Create("Terrain")->AddComponent<Terrain>();
    t->size = Vector3(200, 40, 300);
    t->resolutionX = 9;
    t->resolutionZ = 7;
    change(*t);
    t->Rebuild();
    return t;
  };
  const Terrain* base = make([](Terrain&) {});
  // Equal fields must give the very same mesh object, hence the comparison of pointers.
  EXPECT_EQ(make([](Terrain&) {})->mesh(), base->mesh());
  struct Case {
    const char* field;
    std::function<void(Terrain&)> change;
  } cases[] = {
      {"size.x", [](Terrain& t) { t.size.x = 201; }},
      {"size.y", [](Terrain& t) { t.size.y = 41; }},
      {"size.z", [](Terrain& t) { t.size.z = 301; }},
      {"resolutionX", [](Terrain& t) { t.resolutionX = 10; }},
      {"resolutionZ", [](Terrain& t) { t.resolutionZ = 8; }},
      {"seed", [](Terrain& t) { t.seed = 2; }},
      {"valleyCenter", [](Terrain& t) { t.valleyCenter = 90; }},
      {"valleyHalfWidth", [](Terrain& t) { t.valleyHalfWidth = 50; }},
      {"slopeWidth", [](Terrain& t) { t.slopeWidth = 70; }},
      {"hillScale", [](Terrain& t) { t.hillScale = 100; }},
  };
  for (const Case& c : cases) {
    const Terrain* t = make(c.change);
    // Compares the vertices and not the pointers: a separate mesh with unchanged contents would
    // mean that the field had been ignored. A new terrain field that shapes the mesh needs a row
    // above.
    EXPECT_NE(t->mesh()->vertices, base->mesh()->vertices) << c.field;
  }
}

TEST_F(SceneComponentsTest, TheSpinnerTurnsOneDegreePerFrameAboutItsOwnZ) {
  auto* g = GameObject::Create("Spinning");
  // Tilted by 90 degrees, the object's own z no longer matches the world's, so a turn about the
  // wrong axis would move its forward direction.
  g->transform()->setRotation(Quaternion::Euler(Vector3(90, 0, 0)));
  g->AddComponent<game::Spinner>();
  const Vector3 axis = g->transform()->forward();
  drive.Frames(30);
  EXPECT_NEAR(Vector3::Distance(g->transform()->forward(), axis), 0, 1e-4);
  // The turn is multiplied on the right, which applies it in the object's own axes; 30 frames make
  // 30 degrees.
  Quaternion expected = Quaternion::Euler(Vector3(90, 0, 0)) * Quaternion::Euler(Vector3(0, 0, 30));
  EXPECT_NEAR(Quaternion::Angle(g->transform()->rotation(), expected), 0, 0.05);
}

TEST_F(SceneComponentsTest, ASwipeToTheRightNudgesOnceAsItEnds) {
  auto* g = GameObject::Create("Nudged");
  g->transform()->setPosition(Vector3(1, 2, 3));
  auto* nudge = g->AddComponent<game::SwipeNudge>();
  struct Case { const char* name; float from, to; float moved; };
  const Case cases[] = {{"right", 100, 400, 25}, {"left", 400, 100, 0}, {"in place", 200, 200, 0}};
  for (const Case& c : cases) {
    // Taken anew for each case, because the nudge to the right stays in place for the swipes after
    // it.
    const float x0 = g->transform()->position().x;
    drive.Frame({FrameDriver::Touch(0, TouchPhase::Began, {c.from, 300})});
    drive.Frame({FrameDriver::Touch(0, TouchPhase::Moved, {c.to, 300})});
    drive.Frames(3);
    EXPECT_EQ(g->transform()->position().x, x0) << c.name;  // nothing while the finger is down
    // No position is given here, yet the end of the swipe must be the point of the last move.
    drive.Frame({FrameDriver::Touch(0, TouchPhase::Ended)});
    drive.Frames(3);
    EXPECT_EQ(nudge->touchStart.x, c.from) << c.name;
    EXPECT_EQ(nudge->touchEnd.x, c.to) << c.name;
    EXPECT_EQ(g->transform()->position().x, x0 + c.moved) << c.name;
  }
  // Of the three swipes only the one to the right counts: 1 + 25 = 26, with y and z untouched.
  EXPECT_EQ(g->transform()->position(), Vector3(26, 2, 3));
}
