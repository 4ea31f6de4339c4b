/*
 * Checks rays, line casts and sphere overlaps against small scenes of colliders. No test here runs
 * a frame: objects are created, moved, switched off or destroyed and then queried straight away,
 * so the queries must see the scene as it stands at the call. The cases cover the reported
 * geometry, the filtering by layer and trigger, and changes made between queries.
 */
#include <gtest/gtest.h>

#include "physics/physics_scene.h"

namespace {

using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;
using namespace physics_test;

TEST(RaycastTest, ReportsDistancePointAndNormal) {
  engine::Engine eng;
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  Box("Tilted", {10, 0, 30}, {2, 2, 2}, {0, 45, 0});
  auto* ball = engine::GameObject::Create("Ball");
  ball->transform()->setPosition({0, 0, 10});
  ball->AddComponent<engine::SphereCollider>()->radius = 1;
  auto* rb = ball->AddComponent<engine::Rigidbody>();
  rb->setIsKinematic(true);

  // The outward normal of one side of the turned box. Its half size is 1, so a ray started 10
  // units out along this normal meets the side after 9, at the centre plus the normal.
  const Vector3 face = engine::Quaternion::Euler(0, 45, 0) * Vector3(-1, 0, 0);
  struct Case {
    const char* name;
    Vector3 origin, direction;
    const char* hits;
    // In world units whatever the length of the direction: the slanted ray's (0, -1, 1) is not a
    // unit vector, yet 3 * sqrt(2), about 4.24, is expected and not 3.
    float distance;
    Vector3 point, normal;
  } cases[] = {
      {"down onto the floor", {1, 5, 2}, {0, -1, 0}, "Floor", 5, {1, 0, 2}, {0, 1, 0}},
      {"slanted onto the floor", {0, 3, 0}, {0, -1, 1}, "Floor", 3 * std::sqrt(2.0f), {0, 0, 3}, {0, 1, 0}},
      {"sphere on a body", {0, 0, 0}, {0, 0, 1}, "Ball", 9, {0, 0, 9}, {0, 0, -1}},
      {"turned box face on", Vector3(10, 0, 30) + face * 10, -face, "Tilted", 9, Vector3(10, 0, 30) + face, face},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, &hit));
    EXPECT_EQ(hit.collider->gameObject()->name, c.hits);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_LT((hit.point - c.point).magnitude(), 1e-3f);
    EXPECT_LT((hit.normal - c.normal).magnitude(), 1e-3f);
    // The same ray stopped 0.01 short must miss, which checks the length limit, here without a hit
    // to fill in.
    EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, nullptr, c.distance - 0.01f));
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(engine::Ray({0, 0, 0}, {0, 0, 1}), &hit));
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.transform, ball->transform());
  // The ball's near side is at 10 - 1 = 9, so one line ends just before it and the next just
  // beyond.
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 8.9f}));
  EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 9.1f}));
}

TEST(RaycastTest, LayerMasksAndTriggers) {
  engine::Engine eng;
  // A row of walls across the ray, one per layer of interest, nearest first.
  struct Wall {
    const char* name;
    int layer;
    bool trigger;
  } walls[] = {{"Trigger", 0, true}, {"IgnoreRaycast", 2, false}, {"Eight", 8, false},
               {"Water", Physics::kWaterLayer, false}, {"Plain", 0, false}};
  // The walls stand at z = 2, 4, 6, 8 and 10. The trigger is nearest and on layer 0, yet no case
  // expects it, so it must be passed over even with every layer in the mask.
  float z = 2;
  for (const Wall& w : walls) {
    auto* go = Box(w.name, {0, 0, z}, {4, 4, 0.5f});
    go->layer = w.layer;
    go->GetComponent<engine::BoxCollider>()->setIsTrigger(w.trigger);
    z += 2;
  }
  struct Case {
    const char* name;
    // One bit per layer. -261 is ~260, and 260 is 4 + 256, the bits of layers 2 and 8; that leaves
    // Water and Plain, hence two hits.
    int mask;
    // Null when the mask should let nothing through.
    const char* first;
    size_t all;
  } cases[] = {
      {"default mask skips layer 2", Physics::kDefaultRaycastLayers, "Eight", 3},
      {"-261 skips layers 2 and 8", -261, "Water", 2},
      {"everything", Physics::kAllLayers, "IgnoreRaycast", 4},
      {"water only", 1 << Physics::kWaterLayer, "Water", 1},
      {"nothing", 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool found = Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, c.mask);
    ASSERT_EQ(found, c.first != nullptr);
    if (found) {
      EXPECT_EQ(hit.collider->gameObject()->name, c.first);
    }
    auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, c.mask);
    ASSERT_EQ(all.size(), c.all);
    // Strictly rising distances: the hits must come sorted from nearest to farthest.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].distance, all[i].distance);
  }
}

TEST(RaycastTest, SeesChangesAtOnce) {
  engine::Engine eng;
  auto* go = Box("Box", {0, 0, 5}, {1, 1, 1});
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  // The box is 1 deep, so its near face moves from 4.5 to 7.5.
  go->transform()->setPosition({0, 0, 8});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
  auto* box = go->GetComponent<engine::BoxCollider>();
  box->setEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  box->setEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  go->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  go->SetActive(true);
  auto* other = engine::GameObject::Create("Other");
  other->transform()->setPosition({0, 0, 3});
  other->AddComponent<engine::SphereCollider>();
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.collider->gameObject(), other);
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  // Removed at once and not at the end of a frame, so the very next ray must reach the box behind.
  engine::Object::DestroyImmediate(other);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.collider->gameObject(), go);
  // The small sphere lies wholly inside the box, so being contained must count as overlap, and the
  // box must be listed exactly once.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 8}, 0.2f), std::vector<engine::Collider*>{box});
}

}  // namespace
