/*
 * Sends characters, rigidbodies and plain colliders through trigger volumes and checks which enter
 * and exit callbacks arrive on both sides of each pair. Recorder components sit on the trigger and
 * on the mover, and the assertions read the names those recorders collected. Every test constructs
 * its Engine before it creates objects, then advances it by frames of equal length. Character
 * tests step the motor before each engine frame, so controller movement and the engine's own fixed
 * steps both get a chance to report the same contact.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "physics/physics_scene.h"

namespace {

using engine::Vector3;
using namespace physics_test;

// Frame counts below turn into time through this: 30 frames are half a second, 120 are two
// seconds.
constexpr float kDt = 1.0f / 60.0f;

// Relies on Box having added the BoxCollider. It returns the object rather than the collider, so a
// caller can chain AddComponent onto it.
engine::GameObject* Trigger(const std::string& name, Vector3 at, Vector3 size) {
  auto* go = Box(name, at, size);
  go->GetComponent<engine::BoxCollider>()->setIsTrigger(true);
  return go;
}

// At 260 units a second one step covers about 4.3 units while the gate is 0.2 thick, so the runner
// can be on one side before a step and on the other after it. Looking only at end positions would
// miss the gate; the path between them has to count.
TEST(TriggerTest, FastControllerEntersOncePerPassOnBothSides) {
  engine::Engine eng;
  Box("Floor", {0, -0.5f, 0}, {400, 1, 20});
  auto* gate = Trigger("Gate", {0, 1, 0}, {0.2f, 4, 8})->AddComponent<Recorder>();
  engine::CharacterController* cc = Runner({-30, 0, 0});
  auto* runner = cc->gameObject()->AddComponent<Recorder>();
  RunnerMotor motor{cc, {260, 0, 0}};
  for (int pass = 1; pass <= 4; ++pass) {
    SCOPED_TRACE(pass);
    motor.speed = Vector3(pass % 2 ? 260.0f : -260.0f, 0, 0);
    float goal = pass % 2 ? 30.0f : -30.0f;
    // The product stays positive while the goal lies ahead in either direction: at x = -30 it is
    // 60 * 260, and on the way back from x = 31 it is -61 * -260. It drops to zero or below once
    // the goal is reached or passed.
    while ((goal - cc->transform()->position().x) * motor.speed.x > 0) {
      motor.Step(kDt);
      eng.RunFrame(kDt);  // the fixed steps must not count the pass again
    }
    // The lists are never cleared, so they grow by one a pass: after the third pass each holds
    // three entries. A missed or doubled callback shows in the pass where it happens.
    EXPECT_EQ(gate->enters.size(), static_cast<size_t>(pass));
    EXPECT_EQ(gate->exits.size(), static_cast<size_t>(pass));
    EXPECT_EQ(runner->enters, std::vector<std::string>(pass, "Gate"));
    EXPECT_EQ(runner->exits.size(), static_cast<size_t>(pass));
    EXPECT_EQ(gate->enters.back(), "Runner");
  }
}

TEST(TriggerTest, ControllerStandingInATriggerStaysInUntilItLeaves) {
  engine::Engine eng;
  Box("Floor", {0, -0.5f, 0}, {100, 1, 20});
  auto* zone = Trigger("Zone", {0, 1, 0}, {4, 4, 4})->AddComponent<Recorder>();
  engine::CharacterController* cc = Runner({-10, 0, 0});
  RunnerMotor motor{cc, {5, 0, 0}};
  // Stops at the first step that reaches x = 0, the middle of a zone spanning -2 to 2, so the
  // character is well inside when it halts.
  while (cc->transform()->position().x < 0) {
    motor.Step(kDt);
    eng.RunFrame(kDt);
  }
  motor.speed = Vector3::zero();
  // The motor keeps stepping at zero speed. A controller that does not move must not be taken for
  // one that left, nor enter again.
  for (int i = 0; i < 30; ++i) {
    motor.Step(kDt);
    eng.RunFrame(kDt);
  }
  EXPECT_EQ(zone->enters.size(), 1u);
  EXPECT_TRUE(zone->exits.empty());
  // The transform is set directly and the motor is not stepped afterwards, so the exit has to come
  // from the engine's frames alone.
  cc->transform()->setPosition({20, 1.05f, 0});  // teleported out: seen at the next step
  eng.RunFrame(kDt);
  eng.RunFrame(kDt);
  EXPECT_EQ(zone->exits.size(), 1u);
}

// One way of pairing the slab with the mover. The setup runs once both recorders are attached, and
// the expected enter count holds for each side and for the exits too.
struct BodyCase {
  const char* name;
  std::function<void(engine::GameObject* trigger, engine::GameObject* mover)> setup;
  size_t enters;
};

TEST(TriggerTest, BodiesThroughTriggers) {
  const BodyCase cases[] = {
      {"falling body", [](engine::GameObject*, engine::GameObject* m) { m->AddComponent<engine::Rigidbody>(); }, 1},
      {"kinematic body moved through",
       [](engine::GameObject*, engine::GameObject* m) {
         auto* rb = m->AddComponent<engine::Rigidbody>();
         rb->setIsKinematic(true);
       },
       1},
      {"trigger on the body meets a static collider",
       [](engine::GameObject* t, engine::GameObject* m) {
         // The roles swap here: the slab turns solid and the sphere becomes the trigger. The body
         // still falls through, because a trigger is not stopped by what it meets.
         t->GetComponent<engine::BoxCollider>()->setIsTrigger(false);
         m->GetComponent<engine::SphereCollider>()->setIsTrigger(true);
         m->AddComponent<engine::Rigidbody>();
       },
       1},
      {"disabled trigger",
       [](engine::GameObject* t, engine::GameObject* m) {
         t->GetComponent<engine::BoxCollider>()->setEnabled(false);
         m->AddComponent<engine::Rigidbody>();
       },
       0},
      {"disabled body collider",
       [](engine::GameObject*, engine::GameObject* m) {
         m->AddComponent<engine::Rigidbody>();
         m->GetComponent<engine::SphereCollider>()->setEnabled(false);
       },
       0},
      {"static collider moved through", [](engine::GameObject*, engine::GameObject*) {}, 0},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine eng;
    eng.RunFrame(kDt);
    auto* trigger = Trigger("Slab", {0, 0, 0}, {6, 0.5f, 6});
    auto* mover = engine::GameObject::Create("Mover");
    mover->transform()->setPosition({0, 3, 0});
    mover->AddComponent<engine::SphereCollider>();
    auto* a = trigger->AddComponent<Recorder>();
    auto* b = mover->AddComponent<Recorder>();
    c.setup(trigger, mover);
    // Looked up after the setup, which is what adds the body. It stays null in the plain collider
    // case.
    auto* rb = mover->GetComponent<engine::Rigidbody>();
    for (int i = 0; i < 120; ++i) {
      // Bodies fall; everything else is carried down at the same pace.
      if (!rb || rb->isKinematic()) {
        // A kinematic body is moved through the physics call, a plain collider through its
        // transform. Either way 120 frames of 0.1 take it from y = 3 to about -9.
        if (rb) rb->MovePosition(mover->transform()->position() + Vector3(0, -0.1f, 0));
        else mover->transform()->setPosition(mover->transform()->position() + Vector3(0, -0.1f, 0));
      }
      eng.RunFrame(kDt);
    }
    // The slab ends at y = -0.25, so this proves the mover went all the way through. Without it,
    // the cases expecting no callback would also pass for a mover that never arrived.
    ASSERT_LT(mover->transform()->position().y, -2.0f);
    EXPECT_EQ(a->enters.size(), c.enters);
    EXPECT_EQ(b->enters.size(), c.enters);
    EXPECT_EQ(a->exits.size(), c.enters);
    EXPECT_EQ(b->exits.size(), c.enters);
    if (c.enters) {
      EXPECT_EQ(a->enters[0], "Mover");
      EXPECT_EQ(b->enters[0], "Slab");
    }
  }
}

class Thrower : public engine::ScriptComponent {
  ENGINE_TYPE(Thrower, engine::ScriptComponent)
 public:
  void OnTriggerEnter(engine::Collider*) override { throw std::runtime_error("boom"); }
};

TEST(TriggerTest, ThrowingHandlerSkipsOnlyItself) {
  engine::Engine eng;
  eng.RunFrame(kDt);
  auto* trigger = Trigger("Slab", {0, 0, 0}, {6, 0.5f, 6});
  // Attached ahead of the Recorder on the same object, so the test shows that the exception does
  // not cost the other component its callback.
  trigger->AddComponent<Thrower>();
  auto* after = trigger->AddComponent<Recorder>();
  auto* ball = engine::GameObject::Create("Ball");
  ball->transform()->setPosition({0, 2, 0});
  ball->AddComponent<engine::SphereCollider>();
  ball->AddComponent<engine::Rigidbody>();
  engine::Log::SetEcho(false);
  // Taken just before the fall, so only errors logged during these 60 frames count. The throw must
  // add exactly one.
  int errors = engine::Log::errorCount();
  for (int i = 0; i < 60; ++i) eng.RunFrame(kDt);
  engine::Log::SetEcho(true);
  EXPECT_EQ(after->enters, std::vector<std::string>{"Ball"});
  EXPECT_EQ(engine::Log::errorCount(), errors + 1);
}

}  // namespace

// A trigger carried by a character (a blast around a runner) meets the static triggers it runs
// into, as a body's trigger does, and never the character's own capsule. The same trigger standing
// free meets no static trigger (static pairs give nothing), only the capsule that starts in it.
TEST(TriggerTest, ATriggerCarriedByAControllerMeetsStaticTriggers) {
  for (bool carried : {true, false}) {
    SCOPED_TRACE(carried);
    engine::Engine eng;
    Box("Floor", {0, -0.5f, 0}, {400, 1, 20});
    auto* gate = Trigger("Gate", {14, 1, 0}, {2, 4, 6})->AddComponent<Recorder>();
    engine::CharacterController* cc = Runner({0, 0, 0});
    auto* runner = cc->gameObject()->AddComponent<Recorder>();
    auto* blast = engine::GameObject::Create("Blast");
    if (carried) blast->transform()->setParent(cc->transform());
    // Set after the parenting, so the sphere starts centred on the character whether it is carried
    // or not.
    blast->transform()->setPosition(cc->transform()->position());
    auto* sphere = blast->AddComponent<engine::SphereCollider>();
    // The gate's near face is at x = 13. After half a second at 20 units a second the character is
    // near x = 10, so a carried sphere reaches to about 15 while the capsule stays short of the
    // gate.
    sphere->radius = 5;
    sphere->setIsTrigger(true);
    auto* seen = blast->AddComponent<Recorder>();
    RunnerMotor motor{cc, {20, 0, 0}};
    for (int i = 0; i < 30; ++i) {  // half a second: the sphere reaches the gate, the capsule does not
      motor.Step(kDt);
      eng.RunFrame(kDt);
    }
    // Counted by name, so anything else the sphere touches does not affect the result.
    EXPECT_EQ(std::count(seen->enters.begin(), seen->enters.end(), "Gate"), carried ? 1 : 0);
    EXPECT_EQ(std::count(seen->enters.begin(), seen->enters.end(), "Runner"), carried ? 0 : 1);
    EXPECT_EQ(gate->enters, carried ? std::vector<std::string>{"Blast"} : std::vector<std::string>{});
    EXPECT_EQ(runner->enters, carried ? std::vector<std::string>{} : std::vector<std::string>{"Blast"});
  }
}
