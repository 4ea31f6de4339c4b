#include "engine/math/vector2.h"

namespace engine {

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                            float smoothTime, float deltaTime, float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector2 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  Vector2 goal = current - change;
  Vector2 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  Vector2 output = goal + (change + temp) * decay;
  if (Dot(target - current, output - target) > 0.0f) {
    output = target;
    velocity = zero();
  }
  return output;
}

}  // namespace engine
