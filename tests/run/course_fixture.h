#pragma once
// Course pieces built in code: segments with obstacles and pickups, a runner collider to touch
// them with, and a frame driver. Triggers are entered by calling the handlers, as the physics does.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/gui/gui_module.h"
#include "engine/input/screen.h"
#include "engine/math/random.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "flow/main_menu.h"
#include "literals.h"
#include "run/boost_zone_start.h"
#include "run/course_obstacle.h"
#include "run/multiplier_pickup.h"
#include "run/run_controller.h"
#include "run/segment_recycler.h"
#include "support/frame_driver.h"

namespace testing_support {

struct CourseFixture : ::testing::Test {
  using RunController = game::RunController;
  using CourseObstacle = game::CourseObstacle;

  void SetUp() override {
    engine::Log::SetEcho(false);
    eng.AddModule(&gui);
    engine::Screen::SetResolution(1024, 768);
    engine::FrameRecord::Clear();
    engine::Random::InitState(7);
    // The engine starts from the game's own class-wide values; these differ from them.
    game::SegmentRecycler::currentSegmentName = "stale";
    game::SegmentRecycler::recycledSegmentName = "stale";
    game::MainMenu::uiScale = 1;
  }
  void TearDown() override { engine::Log::SetEcho(true); }

  static engine::GameObject* Segment(const char* name, float z) {
    auto* s = engine::GameObject::Create(name);
    s->transform()->setPosition(engine::Vector3(0, 0, z));
    return s;
  }
  // An obstacle with the children and components it needs, at local (x, 2, z) on its segment.
  static CourseObstacle* Obstacle(engine::GameObject* segment, float z = 30) {
    using namespace engine;
    auto* o = GameObject::Create("Obstacle");
    o->transform()->SetParent(segment->transform(), false);
    o->transform()->setLocalPosition(Vector3(0, 2, z));
    o->AddComponent<BoxCollider>()->setIsTrigger(true);
    o->AddComponent<AudioSource>()->playOnAwake = false;
    auto* burst = GameObject::Create(game::literals::obstacleBurstChildName);
    burst->transform()->SetParent(o->transform(), false);
    auto* ps = burst->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->loop = false;
    // Together with playOnAwake off, this keeps the burst silent until a hit starts it, so
    // Bursting can serve as proof of a hit.
    ps->Stop();
    auto* body = GameObject::Create(game::literals::obstacleBodyChildName);
    body->transform()->SetParent(o->transform(), false);
    auto* mesh = GameObject::Create(game::literals::obstacleMeshChildName);
    mesh->transform()->SetParent(body->transform(), false);
    mesh->AddComponent<MeshRenderer>();
    // Added last, when the collider, the audio source and the named children it works with are
    // already in place.
    auto* c = o->AddComponent<CourseObstacle>();
    c->hurtSound = engine::AudioClip::Create("hurt", 441, 1, 44100);
    c->smashSound = engine::AudioClip::Create("smash", 441, 1, 44100);
    return c;
  }
  // Makes a new object on every call. Keep the returned collider when the same runner should touch
  // something several times.
  static engine::Collider* Toucher(const char* tag) {
    auto* g = engine::GameObject::Create(std::string("Toucher ") + tag);
    g->tag = tag;
    return g->AddComponent<engine::BoxCollider>();
  }
  // Follows the child names that Obstacle sets up and checks no result for null, so it suits only
  // obstacles with that hierarchy.
  static bool Shown(CourseObstacle* o) {
    return o->transform()
        ->Find(std::string(game::literals::obstacleBodyChildName) + "/" + game::literals::obstacleMeshChildName)
        ->GetComponent<engine::MeshRenderer>()
        ->enabled();
  }
  static bool Bursting(CourseObstacle* o) {
    return o->transform()->Find(game::literals::obstacleBurstChildName)->GetComponent<engine::ParticleSystem>()->isPlaying();
  }
  // The record gathers sounds over several frames until FrameRecord::Clear, so clear it first to
  // count those of a single step. A match adds 1, since the comparison yields a bool.
  static int Plays(const std::string& clip) {
    int n = 0;
    for (auto& s : engine::FrameRecord::sounds()) n += s.clip == clip;
    return n;
  }

  engine::GuiModule gui;  // outlives the engine, which calls it while shutting down
  engine::Engine eng;
  // Must stay below eng: members are initialised in the order of their declaration, and this one
  // takes a reference to the engine.
  FrameDriver drive{eng};
};

}  // namespace testing_support
