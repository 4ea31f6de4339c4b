#pragma once
#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// The engine's one random stream (PCG32). Integer-only stepping and no trigonometry, so a seed
// replays the same values on every platform. Not thread-safe: draw from the main thread.
class Random {
 public:
  static void InitState(uint32_t seed);
  static uint32_t seed();

  // Raw stream position, for saving and restoring a replay point.
  static uint64_t state();
  static void setState(uint64_t state);

  static uint32_t NextUInt();
  // [min, max): min when max <= min.
  static int Range(int min, int max);
  // [min, max], both ends reachable.
  static float Range(float min, float max);
  // [0, 1], both ends reachable.
  static float value();

  static Vector3 insideUnitSphere();
  static Vector2 insideUnitCircle();
  static Vector3 onUnitSphere();
  // Uniformly distributed over all rotations.
  static Quaternion rotation();
};

}  // namespace engine
