#pragma once
#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// A position in the random stream. Each engine has its own; the functions of Random draw from
// the current engine's.
struct RandomStream {
  static constexpr uint64_t kMultiplier = 6364136223846793005ull;
  // Fixed odd increment: one stream, selected by the seed alone.
  static constexpr uint64_t kIncrement = 1442695040888963407ull;
  static constexpr uint64_t Advance(uint64_t state) { return state * kMultiplier + kIncrement; }
  static constexpr uint64_t Seeded(uint32_t seed) { return Advance(Advance(0) + seed); }

  uint64_t state = Seeded(1);
  uint32_t seed = 1;
};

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

  // The stream drawn from (null: the one used while no engine is current). Engines bind their own.
  static void Bind(RandomStream* stream);

 private:
  static RandomStream* stream_;
};

}  // namespace engine
