/*
 * Sends a character controller through ten thousand pseudo-random moves in a closed room of
 * blocks, slopes and a pillar. After each move the capsule's distance to each solid is worked out
 * separately from the physics engine's own queries. The extent of the positions reached is tracked
 * as well, so a controller that gets stuck cannot pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/math/quaternion.h"
#include "physics/physics_scene.h"

namespace {

using engine::Vector3;
using namespace physics_test;

TEST(CharacterControllerPropertyTest, RandomMovesNeverEndInsideGeometry) {
  engine::Engine eng;
  const std::vector<Solid> room = {
      {{0, -0.5f, 0}, {20, 1, 20}, {}},            // floor
      {{0, 6.5f, 0}, {20, 1, 20}, {}},             // ceiling
      {{-10.5f, 3, 0}, {1, 6, 22}, {}},            // walls
      {{10.5f, 3, 0}, {1, 6, 22}, {}},
      {{0, 3, -10.5f}, {22, 6, 1}, {}},
      {{0, 3, 10.5f}, {22, 6, 1}, {}},
      {{-5, 0.125f, -5}, {3, 0.25f, 3}, {}},       // a low step
      {{-5, 0.5f, 5}, {3, 1, 3}, {}},              // a block
      {{4, 0.6f, -4}, {6, 0.4f, 4}, {0, 0, 20}},   // slopes, gentle to steep
      {{4, 1.0f, 4}, {6, 0.4f, 3}, {0, 30, 35}},
      {{-1, 1.5f, 0}, {4, 0.4f, 2}, {60, 0, 0}},
      {{6, 2.5f, 0}, {1, 5, 1}, {0, 45, 0}},       // a turned pillar
      {{0, 2.2f, -7}, {4, 0.3f, 4}, {}},           // a low shelf to bump heads on
  };
  for (size_t i = 0; i < room.size(); ++i) Box("Solid" + std::to_string(i), room[i].center, room[i].size, room[i].euler);
  engine::CharacterController* cc = Runner({0, 0, -2});
  // Half the length of the capsule's inner axis, between the centres of its round ends. The
  // surface lies one radius from that axis, and 0.02 of overlap is tolerated.
  const float halfSegment = cc->height * 0.5f - cc->radius;
  const float shrunk = cc->radius - 0.02f;

  // The oracle sees a capsule placed inside the block.
  ASSERT_LT(AxisDistance(room[7], room[7].center + Vector3(0.4f, 0.8f, 0), halfSegment), shrunk);

  Vector3 low(1e9f, 1e9f, 1e9f), high = -low;
  // The fixed seed repeats the same moves on each run, so a reported move number can be
  // reproduced.
  std::mt19937 rng(20261218);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::uniform_real_distribution<float> length(0, 2);
  for (int move = 0; move < 10000; ++move) {
    Vector3 dir(unit(rng), unit(rng) * (move % 3 == 0 ? 1.0f : 0.3f), unit(rng));
    Vector3 motion = dir.normalized() * length(rng);
    if (move % 5 == 0) motion.y = -0.1f;  // runner-like: mostly along the ground
    cc->Move(motion);
    Vector3 c = cc->transform()->position() + cc->center;
    // Needed besides the distance check, because a controller that slipped out through a wall
    // would be clear of every solid.
    ASSERT_TRUE(std::fabs(c.x) < 10 && std::fabs(c.z) < 10 && c.y > 0 && c.y < 6) << "move " << move << " left the room";
    low = Vector3::Min(low, c);
    high = Vector3::Max(high, c);
    for (size_t i = 0; i < room.size(); ++i) {
      float d = AxisDistance(room[i], c, halfSegment);
      ASSERT_GE(d, shrunk) << "move " << move << " ends inside solid " << i << " at (" << c.x << ", " << c.y
                           << ", " << c.z << ")";
    }
  }
  // It went all over the room, up the slopes too.
  EXPECT_GT(high.x - low.x, 15.0f);
  EXPECT_GT(high.z - low.z, 15.0f);
  EXPECT_GT(high.y - low.y, 1.5f);
}

}  // namespace
