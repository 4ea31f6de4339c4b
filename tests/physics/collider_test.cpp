/*
 * Checks the collider shapes through rays, controller walks, falling bodies, triggers and lookup
 * by name. A test, or each case of a table, creates its own Engine before any object, so shapes
 * from one scene cannot get in the way of the next. Ground shapes come from small builders shared
 * by the ray and controller tests, and their expected heights follow from the builders' numbers.
 * Time advances by counted physics steps, or by the controller motor's own steps.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/time.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/terrain_collider.h"
#include "physics/physics_scene.h"

namespace {

using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;
using namespace physics_test;

constexpr float kDt = 1.0f / 60.0f;

// Counts fixed steps instead of frames, since a frame need not run exactly one step. A frame that
// runs several may carry it past the requested number.
void RunSteps(engine::Engine& eng, int steps) {
  uint64_t until = engine::Time::fixedStepCount() + steps;
  while (engine::Time::fixedStepCount() < until) eng.RunFrame(kDt);
}

// A 10 x 10 quad at height 1, as two triangles.
void MeshFloor() {
  auto* go = engine::GameObject::Create("Mesh");
  go->transform()->setPosition({0, 1, 0});
  // The index order makes the faces point up: for triangle 0, 2, 1 the edges (10, 0, 10) and (10,
  // 0, 0) have a cross product along +y, matching the normal the ray test expects.
  go->AddComponent<engine::MeshCollider>()->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
}

// A terrain 8 x 8 from (-4, 0, -4), rising evenly along x from 0 to 2.
void RampTerrain() {
  auto* go = engine::GameObject::Create("Terrain");
  go->transform()->setPosition({-4, 0, -4});
  std::vector<float> h;
  // Samples go row by row with x running fastest. They hold fractions from 0 to 1 that the size's
  // height of 2 scales, so the ground rises 0.25 per unit of x: world x = -3 is one unit in and
  // 0.25 high.
  for (int z = 0; z < 5; ++z)
    for (int x = 0; x < 5; ++x) h.push_back(x / 4.0f);
  go->AddComponent<engine::TerrainCollider>()->SetHeights(5, 5, h, {8, 2, 8});
}

// Expected points come from the shapes' own numbers. The ramp at world x = 0 is halfway along and
// 1 high, with a normal along (-2, 8, 0) for its rise of 2 over 8; the box scaled by 3 in y has
// its top at 1.5.
TEST(ColliderTest, RaysMeetEveryShape) {
  struct Case {
    const char* name;
    std::function<void()> build;
    Vector3 origin;
    const char* hits;
    Vector3 point, normal;
    float tolerance = 2e-3f;  // Bullet's general ray test on curved shapes is looser
  } cases[] = {
      {"mesh", MeshFloor, {1, 5, 2}, "Mesh", {1, 1, 2}, {0, 1, 0}},
      {"terrain", RampTerrain, {0, 5, 1}, "Terrain", {0, 1, 1}, Vector3(-2, 8, 0).normalized()},
      {"scaled box",
       [] { Box("Box", {0, 0, 0}, {1, 1, 1})->transform()->setLocalScale({1, 3, 1}); },
       {0, 5, 0}, "Box", {0, 1.5f, 0}, {0, 1, 0}},
      {"capsule lying along x",
       [] {
         auto* go = engine::GameObject::Create("Capsule");
         auto* c = go->AddComponent<engine::CapsuleCollider>();
         // Direction 0 lays the capsule along x. With height 4 and radius 0.5 its straight part
         // reaches 1.5 to either side, so the ray at x = 1.4 meets a flat top line; an upright
         // capsule would be missed.
         c->direction = 0;
         c->height = 4;
         c->center = {0, 1, 0};
       },
       {1.4f, 5, 0}, "Capsule", {1.4f, 1.5f, 0}, {0, 1, 0}, 1e-2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine eng;
    c.build();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, Vector3::down(), &hit));
    EXPECT_EQ(hit.collider->gameObject()->name, c.hits);
    EXPECT_LT((hit.point - c.point).magnitude(), c.tolerance);
    EXPECT_LT((hit.normal - c.normal).magnitude(), c.tolerance);
  }
}

TEST(ColliderTest, ControllerWalksOnMeshAndTerrain) {
  struct Case {
    const char* name;
    void (*build)();
    float groundAtStart;
  } cases[] = {{"mesh", MeshFloor, 1.0f}, {"terrain", RampTerrain, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine eng;
    c.build();
    engine::CharacterController* cc = Runner({-3, c.groundAtStart, 0});
    RunnerMotor motor{cc, {3, 0, 0}};
    // The first ten steps are left unchecked so that the controller can settle onto the ground
    // before contact is demanded of each step.
    for (int i = 0; i < 10; ++i) motor.Step(kDt);
    for (int i = 0; i < 80; ++i) ASSERT_EQ(motor.Step(kDt), engine::CollisionFlags::Below) << "frame " << i;
    RaycastHit ground;
    // On the ramp the ground height depends on where the walk ended, so it is looked up with a ray
    // instead of being written down.
    ASSERT_TRUE(Physics::Raycast(cc->transform()->position(), Vector3::down(), &ground));
    EXPECT_NEAR(Feet(cc).y, ground.point.y, 0.05f);
    // Ninety steps of 1/60 s at 3 units/s cover 4.5 units, from -3 to 1.5. Any snagging on an edge
    // or slowing on the slope would fall short.
    EXPECT_NEAR(cc->transform()->position().x, 1.5f, 0.01f);  // at full speed all the way
  }
}

TEST(ColliderTest, ChildCollidersMoveWithTheirBody) {
  engine::Engine eng;
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  auto* parent = engine::GameObject::Create("Cart");
  parent->transform()->setPosition({0, 5, 0});
  auto* rb = parent->AddComponent<engine::Rigidbody>();
  // Keeps the wheel straight below the cart; a tipping cart would spoil the heights expected after
  // the fall.
  rb->freezeRotation = true;
  auto* wheel = Box("Wheel", {0, 4, 0}, {1, 1, 1});  // hangs one unit below the cart
  wheel->transform()->setParent(parent->transform());
  // Added below a live body: joins it at once.
  EXPECT_EQ(wheel->GetComponent<engine::BoxCollider>()->attachedRigidbody(), rb);
  RunSteps(eng, 150);
  // The wheel's half height of 0.5 rests on the floor at y = 0, and the cart keeps its offset of
  // one unit above that.
  EXPECT_NEAR(wheel->transform()->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(parent->transform()->position().y, 1.5f, 0.05f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), &hit));
  // The collider names the child that was struck, while the rigidbody and transform name the
  // parent that carries it.
  EXPECT_EQ(hit.collider->gameObject(), wheel);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.transform, parent->transform());

  // Without the body the wheel is static geometry where it stands.
  engine::Object::DestroyImmediate(rb);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), &hit));
  EXPECT_EQ(hit.collider->gameObject(), wheel);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(wheel->GetComponent<engine::BoxCollider>()->attachedRigidbody(), nullptr);
}

TEST(ColliderTest, BoundsFollowTheTransform) {
  engine::Engine eng;
  auto* go = Box("Box", {1, 2, 3}, {1, 2, 4}, {0, 90, 0});
  auto* box = go->GetComponent<engine::BoxCollider>();
  box->center = {0, 1, 0};
  RunSteps(eng, 1);  // size and centre fields are seen by the step
  engine::Bounds b = box->bounds();
  EXPECT_EQ(b.center, Vector3(1, 3, 3));
  // The turn of 90 degrees about y swaps the x and z extents, so (1, 2, 4) becomes (4, 2, 1). The
  // centre offset lies on the turning axis and only adds 1 to y.
  EXPECT_EQ(b.size(), Vector3(4, 2, 1));
  box->setEnabled(false);
  EXPECT_EQ(box->bounds().size(), Vector3::zero());
}

TEST(ColliderTest, SwitchingToTriggerLetsThingsThrough) {
  engine::Engine eng;
  auto* floor = Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  auto* rec = floor->AddComponent<Recorder>();
  auto* ball = engine::GameObject::Create("Ball");
  ball->transform()->setPosition({0, 2, 0});
  ball->AddComponent<engine::SphereCollider>();
  ball->AddComponent<engine::Rigidbody>();
  RunSteps(eng, 60);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
  EXPECT_EQ(rec->collisions, std::vector<std::string>{"Ball"});
  floor->GetComponent<engine::BoxCollider>()->setIsTrigger(true);
  // No step runs between the switch and this ray, so the change must reach queries at once. The
  // ray is 5 units from the ball in z, so only the floor could be hit.
  EXPECT_FALSE(Physics::Raycast({0, 5, 5}, Vector3::down()));
  RunSteps(eng, 60);
  EXPECT_LT(ball->transform()->position().y, -2.0f);
  EXPECT_EQ(rec->enters, std::vector<std::string>{"Ball"});
  EXPECT_EQ(rec->exits, std::vector<std::string>{"Ball"});
}

// Destroys whatever enters it.
class Shredder : public engine::ScriptComponent {
  ENGINE_TYPE(Shredder, engine::ScriptComponent)
 public:
  // Destroys at once, in the middle of message delivery, so the handlers and contacts still to
  // come must cope with an object that is gone.
  void OnTriggerEnter(engine::Collider* other) override { engine::Object::DestroyImmediate(other->gameObject()); }
};

TEST(ColliderTest, HandlersMayDestroyWhatTheyMeet) {
  engine::Engine eng;
  auto* pit = Box("Pit", {0, 0, 0}, {10, 1, 10});
  pit->GetComponent<engine::BoxCollider>()->setIsTrigger(true);
  // Has to be added before the recorder, because the expectation of empty lists relies on the
  // shredder handling each entry first.
  pit->AddComponent<Shredder>();
  auto* rec = pit->AddComponent<Recorder>();
  for (int i = 0; i < 3; ++i) {
    auto* ball = engine::GameObject::Create("Ball");
    // The balls stand at x = -2, 0 and 2, far enough apart not to touch, and all above the pit.
    ball->transform()->setPosition({i * 2.0f - 2, 2, 0});
    ball->AddComponent<engine::SphereCollider>();
    ball->AddComponent<engine::Rigidbody>();
  }
  engine::CharacterController* cc = Runner({-10, 0, 0});
  RunSteps(eng, 60);
  // One move carries the runner from x = -10 to beyond the pit, which spans -5 to 5, so the entry
  // has to be noticed along the way and not at the end position. The runner is then looked up by
  // type, as the pointer may no longer be valid.
  cc->Move({20, 0, 0});
  RunSteps(eng, 5);
  EXPECT_TRUE(engine::Object::FindObjectsOfType<engine::Rigidbody>().empty());
  EXPECT_TRUE(engine::Object::FindObjectsOfType<engine::CharacterController>().empty());
  EXPECT_TRUE(rec->enters.empty());  // the shredder ran first and took the other side away
  EXPECT_TRUE(rec->exits.empty());
}

TEST(ColliderTest, ComponentsAreKnownByName) {
  engine::Engine eng;
  auto* go = engine::GameObject::Create("Named");
  // A null result means that no component type is registered under that name.
  for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "TerrainCollider",
                           "Rigidbody", "SpringJoint"})
    EXPECT_NE(go->AddComponent(name), nullptr) << name;
  go->AddComponent("CharacterController");
  const engine::TypeDesc& rb = engine::Rigidbody::StaticType();
  for (const char* field : {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation"})
    EXPECT_NE(rb.FindField(field), nullptr) << field;
  EXPECT_NE(engine::BoxCollider::StaticType().FindField("isTrigger"), nullptr);
}

}  // namespace
