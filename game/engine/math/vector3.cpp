/*
 * Implements damping, arc interpolation and limited turning for Vector3. Both arc functions split
 * their inputs into unit directions and lengths, rotate the first direction about a perpendicular
 * axis, then apply a length worked out separately. Inputs shorter than 1e-6 have no usable
 * direction and move in a straight line instead.
 */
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
  // Nearly parallel directions give a cross product too short for a reliable axis, so a straight
  // blend stands in for the arc.
  if (theta < 1e-4f) return LerpUnclamped(ua, ub, t).normalized() * length;
  // Rotate ua about an axis perpendicular to it; for opposite vectors any such axis will do.
  Vector3 axis = Cross(ua, ub);
  if (axis.sqrMagnitude() < 1e-12f) {
    // Crossing with right fails when ua lies along x, so up replaces it there.
    axis = Cross(ua, std::fabs(ua.x) < 0.9f ? right() : up());
  }
  axis.Normalize();
  float angle = theta * t;
  // Rodrigues' rotation formula; its third term vanishes because axis is perpendicular to ua.
  Vector3 dir = ua * std::cos(angle) + Cross(axis, ua) * std::sin(angle);
  return dir * length;
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  float lc = current.magnitude();
  float lt = target.magnitude();
  if (lc < 1e-6f || lt < 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);
  Vector3 from = current / lc;
  Vector3 to = target / lt;
  // In degrees: with theta 90, a delta of 30 turns 30, while -120 is cut to 90 - 180 = -90.
  float theta = std::acos(Mathf::Clamp(Dot(from, to), -1.0f, 1.0f));
  // Toward the target no further than it; away from it no further than its opposite.
  float turn = maxRadiansDelta >= 0 ? std::min(maxRadiansDelta, theta) : std::max(maxRadiansDelta, theta - Mathf::PI);
  float length = Mathf::MoveTowards(lc, lt, maxMagnitudeDelta);
  Vector3 axis = Cross(from, to);
  if (axis.sqrMagnitude() < 1e-12f) {
    if (theta < 1e-4f && turn >= 0) return from * length;  // already there
    axis = Cross(from, std::fabs(from.x) < 0.9f ? right() : up());
  }
  axis.Normalize();
  Vector3 dir = from * std::cos(turn) + Cross(axis, from) * std::sin(turn);
  return dir.normalized() * length;
}

}  // namespace engine
