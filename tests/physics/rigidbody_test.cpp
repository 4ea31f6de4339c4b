#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/spring_joint.h"
#include "physics/physics_scene.h"

namespace {

using engine::ForceMode;
using engine::Physics;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::Vector3;
using namespace physics_test;

constexpr float kDt = 1.0f / 60.0f;

// Runs frames until `steps` more fixed steps have happened.
void RunSteps(engine::Engine& eng, uint64_t steps) {
  uint64_t until = engine::Time::fixedStepCount() + steps;
  while (engine::Time::fixedStepCount() < until) eng.RunFrame(kDt);
}

Rigidbody* Ball(Vector3 at, float mass = 1) {
  auto* go = engine::GameObject::Create("Ball");
  go->transform()->setPosition(at);
  go->AddComponent<engine::SphereCollider>();
  auto* rb = go->AddComponent<Rigidbody>();
  rb->mass = mass;
  return rb;
}

TEST(RigidbodyTest, FreeFallFollowsGravity) {
  for (Vector3 g : {Vector3(0, -9.81f, 0), Vector3(0, -20, 0), Vector3(3, -1, 2)}) {
    SCOPED_TRACE(g.y);
    engine::Engine eng;  // each engine has its own gravity
    engine::Physics::setGravity(g);
    eng.RunFrame(kDt);
    Rigidbody* rb = Ball({0, 100, 0});
    RunSteps(eng, 100);  // 2 s
    const float t = 100 * engine::Time::fixedDeltaTime();
    Vector3 fallen = rb->transform()->position() - Vector3(0, 100, 0);
    Vector3 v = g * t, d = g * (0.5f * t * t);
    EXPECT_LE((rb->velocity() - v).magnitude(), 0.01f * v.magnitude());
    EXPECT_LE((fallen - d).magnitude(), 0.011f * d.magnitude());  // one step's lead, 1 % of 100 steps
  }
}

TEST(RigidbodyTest, ForceModesChangeVelocityByTheStepRule) {
  struct Case {
    ForceMode mode;
    float dv;  // expected change for a push of 10 on a mass of 2 over one step
  } cases[] = {
      {ForceMode::Force, 10 * 0.02f / 2},
      {ForceMode::Acceleration, 10 * 0.02f},
      {ForceMode::Impulse, 10.0f / 2},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    engine::Engine eng;
    eng.RunFrame(kDt);
    Rigidbody* rb = Ball({0, 0, 0}, 2);
    rb->useGravity = false;
    RunSteps(eng, 1);
    rb->AddForce({10, 0, 0}, c.mode);
    RunSteps(eng, 1);
    EXPECT_NEAR(rb->velocity().x, c.dv, 1e-4f);
    RunSteps(eng, 1);  // forces last one step only
    EXPECT_NEAR(rb->velocity().x, c.dv, 1e-4f);
  }
}

TEST(RigidbodyTest, KinematicBodiesIgnoreGravityAndForcesUntilSwitchedOff) {
  engine::Engine eng;
  eng.RunFrame(kDt);
  Rigidbody* rb = Ball({0, 10, 0});
  rb->setIsKinematic(true);
  RunSteps(eng, 5);
  rb->AddForce({0, 100, 0});
  rb->AddForce({5, 0, 0}, ForceMode::VelocityChange);
  rb->setVelocity({1, 1, 1});
  RunSteps(eng, 20);
  EXPECT_EQ(rb->transform()->position(), Vector3(0, 10, 0));
  EXPECT_EQ(rb->velocity(), Vector3::zero());

  // Moved by hand, it follows; then it falls once it is dynamic again.
  rb->transform()->setPosition({0, 20, 0});
  RunSteps(eng, 1);
  EXPECT_EQ(rb->transform()->position(), Vector3(0, 20, 0));
  rb->setIsKinematic(false);
  RunSteps(eng, 50);
  EXPECT_NEAR(rb->velocity().y, -9.81f, 0.2f);
  EXPECT_LT(rb->transform()->position().y, 20 - 4.5f);
}

TEST(RigidbodyTest, AddingABodyToAStaticColliderMakesItFall) {
  engine::Engine eng;
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  auto* crate = Box("Crate", {0, 5, 0}, {1, 1, 1});
  RunSteps(eng, 5);
  EXPECT_EQ(crate->transform()->position(), Vector3(0, 5, 0));
  auto* rec = crate->AddComponent<Recorder>();
  crate->AddComponent<Rigidbody>();
  RunSteps(eng, 100);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
  ASSERT_EQ(rec->collisions, std::vector<std::string>{"Floor"});
  const engine::Collision& hit = rec->collisionInfo[0];
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_GT(hit.relativeVelocity.y, 5.0f);  // the floor comes up at the falling crate
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(hit.contacts[0].point.y, 0.0f, 0.05f);
}

TEST(RigidbodyTest, BothBodiesHearOfTheirCollisionOnce) {
  engine::Engine eng;
  eng.RunFrame(kDt);
  Rigidbody* left = Ball({-2, 0, 0});
  Rigidbody* right = Ball({2, 0, 0});
  left->gameObject()->name = "Left";
  right->gameObject()->name = "Right";
  for (Rigidbody* rb : {left, right}) rb->useGravity = false;
  left->setVelocity({3, 0, 0});
  right->setVelocity({-1, 0, 0});
  auto* a = left->gameObject()->AddComponent<Recorder>();
  auto* b = right->gameObject()->AddComponent<Recorder>();
  RunSteps(eng, 60);
  ASSERT_EQ(a->collisions, std::vector<std::string>{"Right"});
  ASSERT_EQ(b->collisions, std::vector<std::string>{"Left"});
  const engine::Collision& ca = a->collisionInfo[0];
  const engine::Collision& cb = b->collisionInfo[0];
  EXPECT_EQ(ca.rigidbody, right);
  EXPECT_EQ(cb.rigidbody, left);
  EXPECT_EQ(ca.relativeVelocity, Vector3(-4, 0, 0));
  EXPECT_EQ(cb.relativeVelocity, Vector3(4, 0, 0));
  ASSERT_FALSE(ca.contacts.empty());
  ASSERT_FALSE(cb.contacts.empty());
  EXPECT_LT((ca.contacts[0].normal - Vector3(-1, 0, 0)).magnitude(), 1e-3f);  // out of Right, toward Left
  EXPECT_LT((cb.contacts[0].normal - Vector3(1, 0, 0)).magnitude(), 1e-3f);
  // Momentum survives the collision.
  EXPECT_NEAR(left->velocity().x + right->velocity().x, 2.0f, 1e-3f);
}

TEST(RigidbodyTest, SwitchedOffObjectsLeaveAndComeBack) {
  engine::Engine eng;
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  Rigidbody* rb = Ball({0, 5, 0});
  RunSteps(eng, 10);
  float y = rb->transform()->position().y;
  rb->gameObject()->SetActive(false);
  RunSteps(eng, 30);
  EXPECT_EQ(rb->transform()->position().y, y);
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down(), nullptr, 9.6f));
  rb->gameObject()->SetActive(true);
  RunSteps(eng, 150);
  EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.05f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), &hit));
  EXPECT_EQ(hit.rigidbody, rb);
}

// A box given its body just after its collider is filed in the broadphase once, in its body; a
// static box waits to be filed only until the world is next asked about.
TEST(RigidbodyTest, EachBoxIsFiledInTheBroadphaseOnce) {
  engine::Engine eng;
  auto* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 5, 3}, Vector3::down(), &hit)) << "a query right after it was made sees it";
  EXPECT_EQ(hit.collider, ground->GetComponent<engine::BoxCollider>());
  const btDbvtBroadphase& broadphase = engine::PhysicsWorld::Find()->impl().broadphase;
  const int filed = broadphase.m_gid;  // one more for every proxy ever made
  std::vector<Rigidbody*> crates;
  for (int i = 0; i < 5; ++i) crates.push_back(Box("Crate", {i * 2.0f, 2, 0}, {1, 1, 1})->AddComponent<Rigidbody>());
  auto* post = Box("Post", {0, 1, 6}, {0.3f, 2, 0.3f});
  RunSteps(eng, 60);
  EXPECT_EQ(broadphase.m_gid - filed, 6) << "five crates and a post";
  for (Rigidbody* rb : crates) EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.05f) << "they land on the ground";
  ASSERT_TRUE(Physics::Raycast({0, 5, 6}, Vector3::down(), &hit));
  EXPECT_EQ(hit.collider, post->GetComponent<engine::BoxCollider>());
}

// A large level: enough tiles that the broadphase is rebuilt as it grows, most of them removed
// again, bodies landing on those left, a tile moved from under a sleeping body, and a body made over
// a hierarchy taking in its own colliders and no others.
TEST(RigidbodyTest, ManyTilesComeAndGoWithoutDisturbingTheRest) {
  engine::Engine eng;
  constexpr int kSide = 48;  // 2,304 tiles
  std::vector<engine::GameObject*> tiles;
  for (int i = 0; i < kSide * kSide; ++i)
    tiles.push_back(Box("Tile", {(i % kSide) * 2.0f, -0.5f, (i / kSide) * 2.0f}, {1.8f, 1, 1.8f}));
  RunSteps(eng, 3);
  // Keep every seventh tile.
  for (int i = 0; i < kSide * kSide; ++i)
    if (i % 7 != 0) engine::Object::DestroyImmediate(tiles[i]);
  struct Drop {
    int tile;
    bool lands;
  };
  const Drop drops[] = {{0, true}, {7, true}, {700, true}, {1, false}, {701, false}, {kSide * kSide - 2, false}};
  std::vector<Rigidbody*> balls;
  for (const Drop& d : drops) balls.push_back(Ball({(d.tile % kSide) * 2.0f, 2, (d.tile / kSide) * 2.0f}));
  RunSteps(eng, 150);
  for (size_t i = 0; i < balls.size(); ++i) {
    SCOPED_TRACE(drops[i].tile);
    const Vector3 at = balls[i]->transform()->position();
    if (drops[i].lands) {
      EXPECT_NEAR(at.y, 0.5f, 0.05f);
      EXPECT_TRUE(balls[i]->IsSleeping());
    } else {
      EXPECT_LT(at.y, -5.0f);
    }
    const Vector3 above((drops[i].tile % kSide) * 2.0f, 3, (drops[i].tile / kSide) * 2.0f);
    EXPECT_EQ(Physics::Raycast(above, Vector3::down(), nullptr, 4.0f), drops[i].lands);
  }
  // Sliding a tile from under the ball asleep on it wakes the ball, which falls off its edge.
  tiles[700]->transform()->setPosition(tiles[700]->transform()->position() + Vector3(1.2f, 0, 0));
  RunSteps(eng, 150);
  EXPECT_LT(balls[2]->transform()->position().y, -5.0f);
  EXPECT_NEAR(balls[0]->transform()->position().y, 0.5f, 0.05f);

  // A cart over tile 0 with a wheel below it; a post on the tile beside it is not part of it.
  auto* cart = Box("Cart", {0, 3, 0}, {1, 0.4f, 1});
  auto* wheel = Box("Wheel", {0, 2.5f, 0}, {0.4f, 0.4f, 0.4f});
  wheel->transform()->setParent(cart->transform());
  auto* post = Box("Post", {14, 1, 0}, {0.3f, 2, 0.3f});
  auto* rb = cart->AddComponent<Rigidbody>();
  EXPECT_EQ(wheel->GetComponent<engine::BoxCollider>()->attachedRigidbody(), rb);
  EXPECT_EQ(post->GetComponent<engine::BoxCollider>()->attachedRigidbody(), nullptr);
  balls[0]->gameObject()->SetActive(false);
  RunSteps(eng, 150);
  // It rests on its wheel: the wheel is solid and moves with it.
  EXPECT_NEAR(cart->transform()->position().y, 0.7f, 0.05f);
  EXPECT_NEAR(wheel->transform()->position().y, 0.2f, 0.05f);
  EXPECT_EQ(post->transform()->position(), Vector3(14, 1, 0));
}

TEST(RigidbodyTest, MovePositionCarriesAKinematicBody) {
  engine::Engine eng;
  eng.RunFrame(kDt);
  Rigidbody* rb = Ball({0, 0, 0});
  rb->setIsKinematic(true);
  rb->MovePosition({3, 0, 0});
  RunSteps(eng, 1);
  EXPECT_EQ(rb->transform()->position(), Vector3(3, 0, 0));
}

TEST(SpringJointTest, HoldsABodyAtTheAnchorAndLetsGoWhenDestroyed) {
  struct Case {
    const char* name;
    bool gravity;
    float spring, damper, maxDistance;
    bool toBody;  // held by a kinematic body at the anchor rather than a world point
  } cases[] = {
      {"weightless, defaults", false, 2.0f, 0.2f, 0.5f, false},
      {"weightless, stiff", false, 50.0f, 5.0f, 0.1f, false},
      {"hanging", true, 100.0f, 10.0f, 0.2f, false},
      {"hanging from a body", true, 100.0f, 10.0f, 0.2f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine eng;
    eng.RunFrame(kDt);
    // Hanging ones start straight below the anchor: a sideways swing has nothing to damp it.
    Rigidbody* rb = Ball(c.gravity ? Vector3(0, 2, 0) : Vector3(3, 7, 0));
    rb->useGravity = c.gravity;
    auto* joint = rb->gameObject()->AddComponent<engine::SpringJoint>();
    joint->connectedAnchor = {0, 5, 0};
    if (c.toBody) {
      Rigidbody* hook = Ball({0, 6, 0});
      hook->setIsKinematic(true);
      joint->connectedBody = hook;
      joint->connectedAnchor = {0, -1, 0};  // in the hook's frame: (0, 5, 0) in the world
    }
    joint->spring = c.spring;
    joint->damper = c.damper;
    joint->maxDistance = c.maxDistance;
    RunSteps(eng, 3000);
    // At rest the spring carries the weight beyond the slack.
    Vector3 rest = Vector3(0, 5, 0) - Vector3(0, c.gravity ? c.maxDistance + 9.81f / c.spring : 0, 0);
    float tolerance = c.gravity ? 0.02f : c.maxDistance;
    EXPECT_LE((rb->transform()->position() - rest).magnitude(), tolerance);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);

    engine::Object::Destroy(joint);
    eng.RunFrame(kDt);
    Vector3 v0 = rb->velocity();
    RunSteps(eng, 10);
    EXPECT_NEAR(rb->velocity().y - v0.y, c.gravity ? -9.81f * 0.2f : 0.0f, 0.05f);
  }
}

}  // namespace

// A body turns about the middle of its colliders wherever its object's origin lies (a model whose
// origin is high above its box); with the automatic centre switched off, about the origin.
TEST(RigidbodyTest, TurnsAboutTheMiddleOfItsColliders) {
  for (bool automatic : {true, false}) {
    SCOPED_TRACE(automatic);
    engine::Engine eng;
    eng.RunFrame(kDt);
    auto* go = engine::GameObject::Create("Tall");
    go->transform()->setPosition({0, 6, 0});
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->center = {0, -5, 0};
    box->size = {1, 2, 1};
    auto* rb = go->AddComponent<Rigidbody>();
    rb->automaticCenterOfMass = automatic;
    rb->useGravity = false;
    rb->angularDrag = 0;
    RunSteps(eng, 1);
    rb->setAngularVelocity({0, 0, 1});
    const Vector3 fixedPoint = automatic ? Vector3(0, 1, 0) : Vector3(0, 6, 0);
    RunSteps(eng, 50);  // a turn of one radian
    EXPECT_NEAR((go->transform()->rotation() * Vector3::up()).x, -std::sin(1.0f), 0.02f);
    Vector3 still = automatic ? go->transform()->TransformPoint(box->center) : go->transform()->position();
    EXPECT_LT((still - fixedPoint).magnitude(), 0.01f);
  }
}
