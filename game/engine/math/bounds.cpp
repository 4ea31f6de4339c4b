/*
 * Tests a ray against a box by narrowing one distance interval across the three axes.
 */
#include "engine/math/bounds.h"

#include <cmath>

namespace engine {

bool Bounds::IntersectRay(const Ray& ray, float* distance) const {
  Vector3 mn = min(), mx = max();
  float tNear = 0.0f;
  float tFar = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    float o = ray.origin[axis];
    float d = ray.direction[axis];
    if (std::fabs(d) < 1e-12f) {
      // Parallel to this slab: inside it or never.
      if (o < mn[axis] || o > mx[axis]) return false;
      continue;
    }
    float t0 = (mn[axis] - o) / d;
    float t1 = (mx[axis] - o) / d;
    // A negative direction meets the max face first, so the pair is swapped to keep entry before
    // exit.
    if (t0 > t1) std::swap(t0, t1);
    tNear = Mathf::Max(tNear, t0);
    tFar = Mathf::Min(tFar, t1);
    if (tNear > tFar) return false;
  }
  if (distance) *distance = tNear;
  return true;
}

}  // namespace engine
