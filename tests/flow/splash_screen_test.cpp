/*
 * Plays the splash sequence frame by frame and checks its timing, its images and how it ends.
 * Build assembles one object with a ScreenImage and a SplashScreen, and the tests then step frames
 * and watch the image's alpha and texture together with the splash's flags. An image fades in,
 * holds and fades out before the next takes its place, and after the second the device generation
 * decides between asking for the menu scene and showing a refusal with a quit button. Resolution
 * and generation are global, so tests set them before Build, and FlowFixture puts its defaults
 * back.
 */
#include "flow/splash_screen.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/io/assets.h"
#include "engine/core/scene_catalog.h"
#include "flow/flow_fixture.h"
#include "literals.h"

using namespace engine;
using game::SplashScreen;
using testing_support::FrameDriver;
namespace lit = game::literals;

namespace {
struct SplashTest : testing_support::FlowFixture {
  // An alpha of 0 plays the full fade in, while 1 makes the first image start whole.
  void Build(float startAlpha = 0) {
    auto* go = GameObject::Create("Splash");
    go->transform()->setPosition(Vector3(0, 0, 0));
    image = go->AddComponent<ScreenImage>();
    image->color = Color(1, 1, 1, startAlpha);
    // An odd position and a size unlike any screen, so a test can tell that the position is kept
    // and the size replaced.
    image->pixelInset = Rect(3, 4, 10, 10);
    splash = go->AddComponent<SplashScreen>();
    splash->splashImage = image;
    splash->firstSplash = first;
    splash->secondSplash = second;
  }
  // Frames until the splash is done; -1 past the limit.
  int FramesToDone(int limit = 1000) {
    // The frame in which the flag appears is counted. The limit keeps a stuck sequence from
    // looping forever.
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (splash->splashDone) return n;
    }
    return -1;
  }
  // Both are 4 by 4, but they are separate objects, and texture comparisons here go by pointer, so
  // the two images can be told apart.
  std::shared_ptr<Texture2D> first = std::make_shared<Texture2D>(4, 4), second = std::make_shared<Texture2D>(4, 4);
  ScreenImage* image = nullptr;
  SplashScreen* splash = nullptr;
};
}  // namespace

TEST_F(SplashTest, EachImageFadesInInTwentyStepsHoldsTwoSecondsAndFadesOut) {
  Build();
  // Twenty steps from 0 to 1 are 0.05 each, so nineteen frames leave the image just short of
  // whole.
  Frames(19);
  EXPECT_LT(image->color.a, 1.0f);
  EXPECT_EQ(image->texture, first);
  Frame();
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  // The float comparison above would accept a sum slightly under 1; this one requires that full
  // alpha was really reached.
  EXPECT_GE(image->color.a, 1.0f);
  EXPECT_TRUE(splash->fadingIn);
  Frame();  // the hold starts instead of another step
  EXPECT_FALSE(splash->fadingIn);
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  int held = 0;
  // The bound turns a hold that never ends into a failed check instead of a hang.
  while (!splash->fadingOut && held < 500) {
    Frame();
    ++held;
  }
  EXPECT_NEAR(held * drive.dt(), 2.0f, 2.5f * drive.dt());
  // Out in twenty steps, then the second image comes in from nothing.
  int out = 0;
  while (image->texture == first && out < 100) {
    Frame();
    ++out;
  }
  // Twenty steps and the update that swaps the images make 21, with one frame of leeway either
  // way.
  EXPECT_GE(out, 20);
  EXPECT_LE(out, 22);
  EXPECT_EQ(image->texture, second);
  EXPECT_TRUE(splash->fadingIn);
  EXPECT_FALSE(splash->fadingOut);
  EXPECT_LE(image->color.a, 0.0f);
  EXPECT_FALSE(splash->splashDone);
}

TEST_F(SplashTest, TheImageIsStretchedOverTheScreenWhereTheSceneSetIt) {
  Screen::SetResolution(800, 600);
  Build();
  Frame();
  EXPECT_TRUE(image->pixelInset == Rect(3, 4, 800, 600));
}

// The first update finds the alpha already full, so it ends the fade in without adding a step.
TEST_F(SplashTest, AnOpaqueStartHoldsAtOnce) {
  Build(1.0f);
  Frame();
  EXPECT_FALSE(splash->fadingIn);
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
}

struct DeviceCase {
  int generation;
  bool refused;
  Rect box;
};

// Every device sees the same two images for the same time; only the end differs.
TEST_F(SplashTest, AfterBothImagesTheDeviceGenerationDecidesBetweenTheMenuAndARefusal) {
  // Generations 8 and 9 are refused while their neighbours 7 and 10 are let through. Only 10 uses
  // scale 1; the others use 3, which turns the box height of 30 into 90.
  const DeviceCase cases[] = {
      {10, false, Rect(350, 250, 224, 30)},
      {7, false, Rect(350, 250, 232, 90)},
      {11, false, Rect(350, 250, 232, 90)},
      {8, true, Rect(350, 250, 200, 90)},
      {9, true, Rect(350, 250, 200, 90)},
  };
  // Per image: 20 steps in, the update that starts the hold, 120 frames of hold, 20 steps out
  // and the update that sees the alpha at or below 0.
  const int expectedFrames = 2 * (20 + 1 + 120 + 20 + 1);
  // That comes to 2 × 162 = 324 frames, well inside the limit of FramesToDone.
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.generation);
    Device::setGeneration(c.generation);
    Build();
    int n = FramesToDone();
    ASSERT_GT(n, 0);
    EXPECT_EQ(n, expectedFrames);
    EXPECT_EQ(splash->uiScale, c.generation == 10 ? 1 : 3);
    const char* text = c.refused ? lit::unsupportedDeviceText : lit::loadingText;
    auto box = Shown(text, "Box");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->rect == c.box);
    auto quit = Shown(lit::quitLabel, "Button");
    EXPECT_EQ(quit.has_value(), c.refused);
    if (c.refused) {
      EXPECT_TRUE(quit->rect == Rect(350, 290, 200, 90));
      EXPECT_TRUE(eng.loadsThisFrame().empty());
      Frames(30);  // it stays on the refusal
      EXPECT_TRUE(eng.loadsThisFrame().empty());
      EXPECT_TRUE(Shown(lit::unsupportedDeviceText));
      EXPECT_FALSE(Application::isQuitting());
    } else {
      EXPECT_FALSE(eng.loadsThisFrame().empty());
      for (const auto& name : eng.loadsThisFrame()) EXPECT_EQ(name, lit::menuSceneName);
    }
    // Removes this case's splash, which would otherwise go on drawing its box beside the next
    // one's.
    eng.DestroyAll();
  }
}

TEST_F(SplashTest, LoadingIsAskedForInEveryGuiEventOfTheFrame) {
  Build();
  ASSERT_GT(FramesToDone(), 0);
  // Pointer events add passes to the frame; each asks again, harmlessly.
  Frame({FrameDriver::Pointer(InputEvent::Pointer::Down, {10, 10}), FrameDriver::Pointer(InputEvent::Pointer::Up, {10, 10})});
  ASSERT_GE(eng.loadsThisFrame().size(), 1u);
  for (const auto& name : eng.loadsThisFrame()) EXPECT_EQ(name, lit::menuSceneName);
}

TEST_F(SplashTest, TheQuitButtonOfARefusedDeviceQuits) {
  Device::setGeneration(8);
  Build();
  ASSERT_GT(FramesToDone(), 0);
  Press(lit::quitLabel);
  EXPECT_TRUE(Application::isQuitting());
}

TEST_F(SplashTest, AForeignTextureStopsTheSequenceAtTheEndOfItsFadeOut) {
  Build();
  while (!splash->fadingOut) Frame();
  image->texture = std::make_shared<Texture2D>(4, 4);
  // Longer than the 324 frames of a whole run, so a sequence that was merely slow would have
  // finished.
  Frames(400);
  EXPECT_FALSE(splash->splashDone);
  EXPECT_FALSE(splash->fadingIn);
  EXPECT_LE(image->color.a, 0.0f);
  // One fade step is 0.05, so the alpha may pass zero by a single step at most and must then stay
  // put.
  EXPECT_GT(image->color.a, -0.06f);
  EXPECT_TRUE(eng.loadsThisFrame().empty());
}

// While each card holds still, the scene after it gets ready: the menu behind the first, the
// run behind the second.
TEST_F(SplashTest, TheMenuAndTheRunGetReadyWhileTheCardsHold) {
  Assets::Clear();
  Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
  eng.scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
  Build();
  // After twenty frames the card is whole but its hold has not begun; the next frame starts the
  // hold, and the menu's assets with it.
  Frames(20);
  EXPECT_FALSE(Assets::Made("material/menu_ground_day")) << "ready before the card showed whole";
  Frame();
  EXPECT_TRUE(Assets::Made("material/menu_ground_day"));
  EXPECT_FALSE(Assets::Made("material/track_day"));
  // Both conditions are needed: fadingIn is also false while the first card holds, and it is true
  // again when the second appears. The loop therefore ends as the second hold starts.
  for (int n = 0; n < 1000 && (image->texture != second || splash->fadingIn); ++n) Frame();
  EXPECT_TRUE(Assets::Made("material/track_day"));
  EXPECT_EQ(Application::loadedLevelName(), "") << "only got ready, not loaded";
  Assets::Clear();
}
