#pragma once
// The stick shaping both motor input adapters share: the direction stays, the strength is clamped
// to 1 and squared, for finer control near the centre.
#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace game {

inline engine::Vector3 ShapeStick(engine::Vector3 d) {
  if (d == engine::Vector3::zero()) return d;
  float len = d.magnitude();
  d = d / len;
  len = engine::Mathf::Min(1.0f, len);
  return d * (len * len);
}

}  // namespace game
