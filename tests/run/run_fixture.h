/*
 * Sets up an engine, a preferences store in a folder of its own and a small run scene, which tests
 * then drive frame by frame. SetUp prepares everything except the scene, so that a test can still
 * change preferences and menu choices before it calls Build. Build fills the scene pointers, and
 * the frames that follow come from the driver directly or through RunUntil. TearDown closes the
 * store before its folder is deleted.
 */
#pragma once
// A game scene in miniature for the run's tests: the run controller with every reference it
// needs, the two runner models, the blast effect and the throw object.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/gui/gui_module.h"
#include "engine/input/screen.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/screen_image.h"
#include "engine/render/texture2d.h"
#include "engine/storage/prefs.h"
#include "flow/main_menu.h"
#include "literals.h"
#include "run/course_obstacle.h"
#include "run/run_controller.h"
#include "support/frame_driver.h"
#include "support/process.h"

namespace testing_support {

struct RunFixture : ::testing::Test {
  using RunController = game::RunController;
  using MainMenu = game::MainMenu;

  void SetUp() override {
    engine::Log::SetEcho(false);
    eng.AddModule(&gui);
    // The hook is shared by the whole process, so one left by an earlier test would reach this
    // one.
    engine::Prefs::SetFaultHook(nullptr);
    prefsDir = MakeTempDir("run-test");
    engine::Prefs::Open(prefsDir + "/prefs.json");
    engine::Screen::SetResolution(1024, 768);
    engine::FrameRecord::Clear();
    // The engine starts from the game's own class-wide values; the menu's choices are made here.
    MainMenu::uiScale = 1;
    MainMenu::selectedRunner = game::literals::firstRunnerId;
  }
  void TearDown() override {
    engine::Prefs::SetFaultHook(nullptr);
    engine::Prefs::Close();
    std::filesystem::remove_all(prefsDir);
    engine::Log::SetEcho(true);
  }

  // Builds the scene; the run starts in the first frame.
  void Build() {
    using namespace engine;
    auto* host = GameObject::Create("RunController");
    host->AddComponent<AudioSource>();
    end = GameObject::Create("EndSound")->AddComponent<AudioSource>();
    auto* runner = GameObject::Create("Runner");
    first = Model("FirstModel", runner);
    second = Model("SecondModel", runner);
    auto* blast = GameObject::Create("Blast");
    blast->tag = game::literals::blastTag;
    blast->transform()->SetParent(runner->transform(), false);
    blast->AddComponent<ParticleSystem>();
    blast->AddComponent<BoxCollider>();
    auto* thrown = GameObject::Create("Throw");
    thrown->transform()->SetParent(runner->transform(), false);
    // One unit ahead of the runner models, which stand at local z 1.
    thrown->transform()->setLocalPosition(Vector3(0, 0, 2));
    thrown->AddComponent<MeshRenderer>();
    thrown->AddComponent<BoxCollider>();
    // Kinematic keeps gravity from moving the object while it waits; a throw turns this off and
    // its return turns it on again.
    thrown->AddComponent<Rigidbody>()->setIsKinematic(true);
    overlay = GameObject::Create("Flash")->AddComponent<ScreenImage>();
    // White with zero alpha, so the overlay starts out invisible.
    overlay->color = Color(1, 1, 1, 0);

    // Added once the objects it refers to exist. All its references must be set before the first
    // frame, in which the run starts.
    rc = host->AddComponent<RunController>();
    rc->healthBarTexture = std::make_shared<Texture2D>(100, 30);
    rc->endSoundSource = end;
    rc->endSoundClip = Clip("end");
    rc->powerSound = Clip("power");
    rc->clickSound = Clip("click");
    rc->firstRunnerModel = first;
    rc->secondRunnerModel = second;
    rc->blastEffect = blast->transform();
    rc->throwObject = thrown->transform();
    rc->flashOverlay = overlay;
  }

  static std::shared_ptr<engine::AudioClip> Clip(const char* name) {
    // 4410 samples at 44100 a second make a clip of 0.1 s.
    auto c = engine::AudioClip::Create(name, 4410, 1, 44100);
    return c;
  }
  static engine::Transform* Model(const char* name, engine::GameObject* parent) {
    auto* m = engine::GameObject::Create(name);
    m->transform()->SetParent(parent->transform(), false);
    m->transform()->setLocalPosition(engine::Vector3(0, 0, 1));
    m->AddComponent<engine::BoxCollider>();
    return m->transform();
  }

  // Runs frames until `done` or the limit; returns the frames run.
  template <class F>
  int RunUntil(F done, int limit = 2000) {
    // The condition is tested before each frame, so one that already holds returns 0 with no frame
    // run. A result equal to the limit may mean success in the last frame or giving up, so a
    // caller that cares must test the condition again.
    int n = 0;
    while (!done() && n < limit) {
      drive.Frame();
      ++n;
    }
    return n;
  }

  // Members are destroyed in reverse order, so this must stay declared before the engine, and the
  // driver, which refers to the engine, after it.
  engine::GuiModule gui;  // outlives the engine, which calls it while shutting down
  engine::Engine eng;
  FrameDriver drive{eng};
  // This and the four pointers below are null until Build.
  RunController* rc = nullptr;
  engine::AudioSource* end = nullptr;
  engine::Transform* first = nullptr;
  engine::Transform* second = nullptr;
  engine::ScreenImage* overlay = nullptr;
  std::string prefsDir;
};

}  // namespace testing_support
