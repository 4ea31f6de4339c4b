/*
 * Runs a character controller through small box scenes and checks where it ends up and what it
 * reports: flags, grounding, velocity and hits. Each test makes the engine first, then the scene
 * and the runner, and table tests do so again for each case, so no case inherits another's
 * objects. Motion comes from Move or SimpleMove called directly, from a RunnerMotor that adds
 * gravity, or from a script run by engine frames. The grounded state left by one move picks the
 * fall speed of the next, so several tests settle the runner before they measure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "physics/physics_scene.h"

namespace {

using engine::CharacterController;
using engine::CollisionFlags;
using engine::Vector3;
using namespace physics_test;

constexpr float kDt = 1.0f / 60.0f;

// The box is 1 thick and centred at -0.5, so its top is y = 0 and a feet height reads directly as
// height above the floor.
engine::GameObject* Floor() { return Box("Floor", {0, -0.5f, 0}, {200, 1, 200}); }

// One move can set several flags at once, so the tests mask out a bit and do not compare whole
// values.
bool Has(CollisionFlags f, CollisionFlags bit) { return engine::Any(f & bit); }

TEST(CharacterControllerTest, RunsOnFlatGroundGroundedAtFullSpeed) {
  struct Case {
    const char* name;
    void (*build)();
    Vector3 speed;
  } cases[] = {
      {"one floor", [] { Floor(); }, {7, 0, 0}},
      // Seams between tiles must not catch the capsule.
      {"tiled floor", [] {
         // The tiles cover x from -5 to 40. The 250 steps at 7 units per second go about 29 units,
         // so the run ends well before the last seam.
         for (int i = -5; i < 40; ++i) Box("Tile", {i + 0.5f, -0.5f, 0}, {1, 1, 4});
       }, {7, 0, 0}},
      {"diagonal over a turned floor", [] { Box("Floor", {0, -0.5f, 0}, {200, 1, 200}, {0, 30, 0}); }, {5, 0, 5}},
      // A course-long floor at run and boost speeds: large boxes make Bullet's sweeps miss now and then.
      {"long floor at 160", [] { Box("Floor", {0, -0.5f, 1500}, {400, 1, 4000}); }, {0, 0, 160}},
      {"long floor at 260", [] { Box("Floor", {0, -0.5f, 1500}, {400, 1, 4000}); }, {0, 0, 260}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine eng;
    c.build();
    CharacterController* cc = Runner({0, 0, 0});
    RunnerMotor motor{cc, c.speed};
    // The runner is created slightly above the floor; these steps let it land before each frame is
    // held to the tight limits below.
    for (int i = 0; i < 10; ++i) motor.Step(kDt);
    for (int i = 0; i < 240; ++i) {
      Vector3 p0 = cc->transform()->position();
      motor.Step(kDt);
      ASSERT_TRUE(cc->isGrounded()) << "frame " << i;
      // The whole vector is compared, so bobbing counts as an error too: 0.01 units per second is
      // under 0.0002 units in one step.
      Vector3 moved = (cc->transform()->position() - p0) / kDt;
      ASSERT_LT((moved - c.speed).magnitude(), 0.01f) << "frame " << i;
      ASSERT_LT((cc->velocity() - c.speed).magnitude(), 0.01f);
      ASSERT_NEAR(Feet(cc).y, 0.0f, 0.05f);
    }
  }
}

// The way the game drives its runner: from Update, with the frame's time.
class RunnerScript : public engine::ScriptComponent {
  ENGINE_TYPE(RunnerScript, engine::ScriptComponent)
 public:
  Vector3 speed{8, 0, 0};
  float fall = 0;
  int airborneFrames = 0;
  void Update() override {
    auto* cc = GetComponent<CharacterController>();
    // isGrounded still holds the result of the previous Move here, so the fall speed must be
    // chosen before this frame's Move. The steady -1 on the ground keeps the capsule pressed to
    // the floor.
    fall = cc->isGrounded() ? -1.0f : fall + engine::Physics::gravity().y * engine::Time::deltaTime();
    cc->Move((speed + Vector3(0, fall, 0)) * engine::Time::deltaTime());
    if (engine::Time::frameCount() > 10 && !cc->isGrounded()) ++airborneFrames;
  }
};

TEST(CharacterControllerTest, RunsFromAScriptAtAnyFrameRate) {
  for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
    SCOPED_TRACE(dt);
    engine::Engine eng;
    Floor();
    CharacterController* cc = Runner({0, 0, 0});
    auto* script = cc->gameObject()->AddComponent<RunnerScript>();
    for (int i = 0; i < 11; ++i) eng.RunFrame(dt);
    float x0 = cc->transform()->position().x;
    // The cast may drop a part of a frame, so the distance expected below is built from frames *
    // dt and not from a flat two seconds.
    const int frames = static_cast<int>(2 / dt);
    for (int i = 0; i < frames; ++i) eng.RunFrame(dt);
    EXPECT_EQ(script->airborneFrames, 0);
    EXPECT_NEAR(cc->transform()->position().x - x0, 8 * frames * dt, 1e-2f);
    EXPECT_NEAR(cc->velocity().x, 8.0f, 1e-3f);
    EXPECT_NEAR(cc->velocity().y, 0.0f, 1e-3f);
  }
}

TEST(CharacterControllerTest, SimpleMoveFallsThenRuns) {
  engine::Engine eng;
  Floor();
  CharacterController* cc = Runner({0, 3, 0});
  // Counts the calls made before landing. SimpleMove takes no time step, so turning the count into
  // seconds with kDt relies on the engine's own step being 1/60 s. If the runner never lands, the
  // cap gives 2 s and the time check fails.
  int frames = 0;
  while (!cc->SimpleMove({2, 0, 0}) && frames < 120) ++frames;
  // Three units of fall under gravity take close to 0.78 s.
  EXPECT_NEAR(frames * kDt, std::sqrt(2 * 3 / 9.81f), 0.05f);
  float x0 = cc->transform()->position().x;
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(cc->SimpleMove({2, 0, 0}));
  EXPECT_NEAR(cc->transform()->position().x - x0, 2.0f, 0.01f);
}

// A ramp whose top face starts at ground level at x = 2 and rises toward +x.
void Ramp(float degrees) {
  float a = degrees * engine::Mathf::Deg2Rad;
  Vector3 along(std::cos(a), std::sin(a), 0), normal(-std::sin(a), std::cos(a), 0);
  // Asks the engine which way a positive turn about z tilts the x axis, so the ramp rises toward
  // +x whatever the rotation convention.
  float sign = (engine::Quaternion::Euler(0, 0, degrees) * Vector3::right()).y > 0 ? 1.0f : -1.0f;
  const float length = 8, thickness = 0.4f;
  // Goes half the length up the slope from the foot, then half the thickness down into the box.
  // For 30 degrees that gives a center near (5.56, 1.83).
  Vector3 center = Vector3(2, 0, 0) + along * (length / 2) - normal * (thickness / 2);
  Box("Ramp", center, {length, thickness, 6}, {0, 0, sign * degrees});
}

struct Obstacle {
  const char* name;
  std::function<void()> build;
  bool climbs;
  float minFeetY;  // when it climbs: at least this high at the end
};

// Each obstacle begins at x = 2. The runner starts at -2 and 90 steps at 4 units per second would
// carry it to x = 4, where the 30 degree face is about 1.15 high.
TEST(CharacterControllerTest, StepsAndSlopes) {
  const Obstacle cases[] = {
      {"step 0.25", [] { Box("Step", {6, 0.125f, 0}, {8, 0.25f, 6}); }, true, 0.24f},
      {"step 0.5", [] { Box("Step", {6, 0.25f, 0}, {8, 0.5f, 6}); }, false, 0},
      {"slope 30", [] { Ramp(30); }, true, 1.0f},
      {"slope 60", [] { Ramp(60); }, false, 0},
  };
  for (const Obstacle& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine eng;
    Floor();
    c.build();
    CharacterController* cc = Runner({-2, 0, 0});
    RunnerMotor motor{cc, {4, 0, 0}};
    bool sides = false;
    // Step has to stay on the left of the ||. With sides first, the short circuit would stop
    // moving the runner after its first side contact.
    for (int i = 0; i < 90; ++i) sides = Has(motor.Step(kDt), CollisionFlags::Sides) || sides;
    if (c.climbs) {
      EXPECT_GT(Feet(cc).y, c.minFeetY);
      EXPECT_GT(cc->transform()->position().x, 2.6f);
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_TRUE(sides);
      EXPECT_LT(Feet(cc).y, 0.05f);
      EXPECT_LT(cc->transform()->position().x, 2.0f);
      // One more step shows that the runner is still pressed against the obstacle at the end, not
      // just that it touched it once.
      EXPECT_TRUE(Has(motor.Step(kDt), CollisionFlags::Sides));
    }
  }
}

TEST(CharacterControllerTest, CeilingStopsARiseWithAbove) {
  engine::Engine eng;
  Floor();
  Box("Ceiling", {0, 3.0f, 0}, {10, 1, 10});  // underside at 2.5
  CharacterController* cc = Runner({0, 0, 0});
  cc->Move({0, -0.1f, 0});
  // The head starts near 2, so only about 0.5 of this 1.5 rise fits. The flags must describe this
  // move alone, without Below from the move before.
  CollisionFlags f = cc->Move({0, 1.5f, 0});
  EXPECT_TRUE(Has(f, CollisionFlags::Above));
  EXPECT_FALSE(Has(f, CollisionFlags::Below));
  float top = Feet(cc).y + cc->height;
  EXPECT_LE(top, 2.5f);
  EXPECT_GT(top, 2.4f);
}

TEST(CharacterControllerTest, CornerHoldsStillWithoutEscaping) {
  engine::Engine eng;
  Floor();
  Box("WallX", {3.5f, 2, 0}, {1, 4, 20});
  Box("WallZ", {0, 2, 3.5f}, {20, 4, 1});
  CharacterController* cc = Runner({0, 0, 0});
  RunnerMotor motor{cc, {5, 0, 5}};
  // The inner wall faces are at 3, so the center has 2.5 units to go on each axis, about 30 steps.
  // The rest let it settle.
  for (int i = 0; i < 60; ++i) motor.Step(kDt);
  Vector3 settled = cc->transform()->position();
  for (int i = 0; i < 120; ++i) {
    motor.Step(kDt);
    Vector3 p = cc->transform()->position();
    // Measured from the settled position and not from the previous frame, so a slow creep adds up
    // and fails.
    ASSERT_LT((p - settled).magnitude(), 1e-3f) << "frame " << i;
    ASSERT_LE(p.x + cc->radius, 3.0f);
    ASSERT_LE(p.z + cc->radius, 3.0f);
    ASSERT_TRUE(cc->isGrounded());
  }
  EXPECT_GT(settled.x + cc->radius, 2.9f);
  EXPECT_GT(settled.z + cc->radius, 2.9f);
}

TEST(CharacterControllerTest, WalkingOffALedgeLeavesTheGround) {
  engine::Engine eng;
  Box("Ledge", {-8, -0.5f, 0}, {20, 1, 10});  // ends at x = 2
  Box("Below", {0, -10.5f, 0}, {100, 1, 100});
  CharacterController* cc = Runner({0, 0, 0});
  RunnerMotor motor{cc, {6, 0, 0}};
  for (int i = 0; i < 5; ++i) motor.Step(kDt);
  bool left = false;
  for (int i = 0; i < 60 && !left; ++i) {
    motor.Step(kDt);
    float x = cc->transform()->position().x;
    // Between x = 2 and about 2.55 nothing is checked, because the rounded bottom may still rest
    // on the ledge's edge.
    if (x < 2.0f) {
      ASSERT_TRUE(cc->isGrounded()) << "still over the ledge at x " << x;
    } else if (x - cc->radius > 2.05f) {
      float y = cc->transform()->position().y;
      motor.Step(kDt);
      EXPECT_FALSE(cc->isGrounded());
      EXPECT_LT(cc->transform()->position().y, y);
      left = true;
    }
  }
  // Fails if the loop ran out before the runner got clear of the ledge, when the falling checks
  // would never have run.
  EXPECT_TRUE(left);
}

TEST(CharacterControllerTest, MovesOutOfGeometryThatCameIntoIt) {
  struct Case {
    const char* name;
    Solid solid;
    Vector3 motion;
  } cases[] = {
      {"wall moved half way in", {{0.6f, 1, 0}, {1, 4, 4}, {}}, {0, -0.05f, 0}},
      {"wall moved in, moving into it", {{0.7f, 1, 0}, {1, 4, 4}, {}}, {0.2f, -0.05f, 0}},
      {"floor raised into the legs", {{0, 0.2f, 0}, {4, 0.4f, 4}, {}}, {0.1f, -0.05f, 0}},
      {"turned block into the side", {{0, 1, 0.8f}, {1, 1, 1}, {0, 45, 0}}, {0, -0.05f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine eng;
    Floor();
    CharacterController* cc = Runner({0, 0, 0});
    cc->Move({0, -0.1f, 0});
    // Created far away so the runner can settle first. After the jump to its place no frame runs,
    // so Move itself has to notice the new pose.
    auto* go = Box("Intruder", {20, 0, 20}, c.solid.size, c.solid.euler);
    eng.RunFrame(kDt);
    go->transform()->setPosition(c.solid.center);
    cc->Move(c.motion);
    Vector3 center = cc->transform()->position() + cc->center;
    // The axis must end up a radius away from the box, less 0.01. In the first case the wall's
    // face is at x = 0.1, so the capsule starts 0.4 deep in it.
    EXPECT_GE(AxisDistance(c.solid, center, cc->height * 0.5f - cc->radius), cc->radius - 0.01f);
  }
}

// Coming down onto box tops: the capsule settles a clearance above what it meets first, whether
// that is the top right below its axis, a higher edge beside the axis, or a top not quite level.
TEST(CharacterControllerTest, LandsOnWhatItMeetsFirst) {
  struct Case {
    const char* name;
    void (*build)();
    float feetLow, feetHigh;
  } cases[] = {
      {"inside a wide top", [] { Floor(); }, 0.0f, 0.03f},
      {"inside a turned top", [] { Box("Floor", {0, -0.5f, 0}, {200, 1, 200}, {0, 30, 0}); }, 0.0f, 0.03f},
      // The axis is over the floor, the rim over a plate's edge: the edge comes first.
      {"a plate's edge beside the axis", [] {
         Floor();
         // The plate's edge is at x = 0.1 and its top at 0.1. There the round bottom is 0.5 -
         // sqrt(0.25 - 0.01), about 0.01, above the feet, so they rest near 0.09 plus the
         // clearance.
         Box("Plate", {0.6f, 0.05f, 0}, {1, 0.1f, 2});
       }, 0.08f, 0.13f},
      {"a top tilted by a degree", [] { Box("Floor", {0, -0.5f, 0}, {200, 1, 200}, {1, 0, 0}); }, -0.02f, 0.03f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine eng;
    c.build();
    CharacterController* cc = Runner({0, 0.5f, 0});
    // Asks for 3 units down from a height of 0.5, so most of these moves press on a surface
    // already reached and must not sink into it.
    for (int i = 0; i < 30; ++i) cc->Move({0, -0.1f, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_GE(Feet(cc).y, c.feetLow);
    EXPECT_LE(Feet(cc).y, c.feetHigh);
  }
}

TEST(CharacterControllerTest, HitsReportTheSurfaceMet) {
  engine::Engine eng;
  Floor();
  Box("Wall", {3.5f, 2, 0}, {1, 4, 20});
  CharacterController* cc = Runner({0, 0, 0});
  auto* rec = cc->gameObject()->AddComponent<Recorder>();
  cc->Move({0, -0.1f, 0});
  ASSERT_FALSE(rec->hits.empty());
  EXPECT_EQ(rec->hits.back().gameObject->name, "Floor");
  EXPECT_EQ(rec->hits.back().normal, Vector3(0, 1, 0));
  EXPECT_NEAR(rec->hits.back().point.y, 0.0f, 1e-3f);
  EXPECT_EQ(rec->hits.back().moveDirection, Vector3(0, -1, 0));

  rec->hits.clear();
  Vector3 motion(3, -0.05f, 1);
  CollisionFlags f = cc->Move(motion);
  EXPECT_TRUE(Has(f, CollisionFlags::Sides));
  EXPECT_TRUE(Has(f, CollisionFlags::Below));
  // Points into rec->hits, so no further Move may run while it is in use: a new hit could
  // reallocate the vector.
  const engine::ControllerColliderHit* wall = nullptr;
  for (const auto& h : rec->hits)
    if (h.gameObject->name == "Wall") wall = &h;
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->controller, cc);
  EXPECT_NEAR(wall->normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(wall->point.x, 3.0f, 1e-3f);
  EXPECT_GT(wall->point.y, 0.0f);
  EXPECT_EQ(wall->moveDirection, motion.normalized());
  // The face at x = 3 stops the center near 2.5, five sixths of a motion 3.16 long, so contact
  // comes about 2.6 along it.
  EXPECT_GT(wall->moveLength, 2.0f);
  EXPECT_EQ(wall->transform, wall->gameObject->transform());
  // It slid along the wall: still moving in z.
  EXPECT_GT(cc->transform()->position().z, 0.9f);
}

}  // namespace

// A body on the controller's own object or below it (a model that falls off at a crash) overlaps
// the capsule without blocking the run or being shoved out of it; the same body standing free in
// the way blocks.
TEST(CharacterControllerTest, BodiesItCarriesNeitherBlockNorAreShoved) {
  for (bool carried : {true, false}) {
    SCOPED_TRACE(carried);
    engine::Engine eng;
    Floor();
    CharacterController* cc = Runner({0, 0, 0});
    eng.RunFrame(kDt);
    auto* model = engine::GameObject::Create("Model");
    if (carried) model->transform()->setParent(cc->transform());
    // The box is 1 deep, so it spans z from 0.1 to 1.1 ahead of the runner and overlaps the
    // capsule from the start, carried or not.
    model->transform()->setPosition(cc->transform()->position() + Vector3(0, 0, 0.6f));
    model->AddComponent<engine::BoxCollider>()->size = {1, 2, 1};
    model->AddComponent<engine::Rigidbody>()->mass = 100;
    RunnerMotor motor{cc, {0, 0, 10}};
    const float z0 = cc->transform()->position().z;
    for (int i = 0; i < 60; ++i) {
      motor.Step(kDt);
      // The frame lets physics act on the body after each step, which is when a shove out of the
      // capsule would show in the offset.
      eng.RunFrame(kDt);
      if (carried) {
        ASSERT_NEAR(Feet(cc).y, 0.0f, 0.05f) << i;
        Vector3 offset = model->transform()->position() - cc->transform()->position();
        ASSERT_NEAR(offset.x, 0.0f, 0.2f) << i;
        ASSERT_NEAR(offset.z, 0.6f, 0.2f) << i;
      }
    }
    // Sixty steps at 10 units per second make 10 units when nothing blocks; the free body must
    // cost the runner more than half of that.
    const float run = cc->transform()->position().z - z0;
    if (carried) EXPECT_NEAR(run, 10.0f, 0.1f);
    else EXPECT_LT(run, 5.0f);
  }
}
