#pragma once
// The critically damped spring behind the vectors' SmoothDamp, on the whole vector so that
// maxSpeed bounds the real speed. Mathf::SmoothDamp is the same spring on one number.
#include "engine/math/mathf.h"

namespace engine::detail {

template <class V>
V SmoothDampVector(const V& current, const V& target, V& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  V change = V::ClampMagnitude(current - target, maxSpeed * smoothTime);
  V goal = current - change;
  V temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  V output = goal + (change + temp) * decay;
  if (V::Dot(target - current, output - target) > 0.0f) {
    output = target;
    velocity = V::zero();
  }
  return output;
}

}  // namespace engine::detail
