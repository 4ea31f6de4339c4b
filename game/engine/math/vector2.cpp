/*
 * Hands two-component damping to the shared helper; velocity travels by reference, so its state
 * stays with the caller.
 */
#include "engine/math/vector2.h"

#include "engine/math/smooth_damp.h"

namespace engine {

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                            float smoothTime, float deltaTime, float maxSpeed) {
  return detail::SmoothDampVector(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

}  // namespace engine
