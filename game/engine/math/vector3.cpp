#include "engine/math/vector3.h"

#include "engine/math/smooth_damp.h"

namespace engine {

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                            float smoothTime, float deltaTime, float maxSpeed) {
  return detail::SmoothDampVector(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  float la = a.magnitude();
  float lb = b.magnitude();
  if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
  Vector3 ua = a / la;
  Vector3 ub = b / lb;
  float length = la + (lb - la) * t;
  float cosTheta = Mathf::Clamp(Dot(ua, ub), -1.0f, 1.0f);
  float theta = std::acos(cosTheta);
  if (theta < 1e-4f) return LerpUnclamped(ua, ub, t).normalized() * length;
  // Rotate ua about an axis perpendicular to it; for opposite vectors any such axis will do.
  Vector3 axis = Cross(ua, ub);
  if (axis.sqrMagnitude() < 1e-12f) {
    axis = Cross(ua, std::fabs(ua.x) < 0.9f ? right() : up());
  }
  axis.Normalize();
  float angle = theta * t;
  Vector3 dir = ua * std::cos(angle) + Cross(axis, ua) * std::sin(angle);
  return dir * length;
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

}  // namespace engine
