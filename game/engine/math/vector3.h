/*
 * Three-float value type, along with the conversions to and from Vector2. Simple operations are
 * inline here, while damping and the arc functions are only declared. Binary operators take their
 * left operand by value and apply the compound assignment to that copy, so the two forms cannot
 * drift apart. Angles come back in degrees, but RotateTowards takes its limit in radians.
 */
#pragma once
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace engine {

// Left-handed: x right, y up, z forward.
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
  // Explicit, so a Vector2 does not silently become a Vector3 in a call or a mixed expression.
  explicit constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}

  // Index 0 is x and 1 is y; anything else selects z, with no range check.
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Too short to give a direction: zero.
  Vector3 normalized() const {
    float m = magnitude();
    // The 1e-5 limit keeps the division away from zero, so callers must be ready for a zero result
    // instead of a unit vector.
    return m > 1e-5f ? Vector3(x / m, y / m, z / m) : zero();
  }
  void Normalize() { *this = normalized(); }

  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

  static constexpr float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  // In this left-handed frame Cross(right, up) == forward.
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    // Swapping the arguments negates the result, and parallel inputs give zero. Its length is the
    // product of both lengths and the sine of the angle between them.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  static float Distance(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude();
  }
  static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    // The clamp pins the result between a and b: t = -0.5 returns a, and t = 3 blends as t = 1.
    return LerpUnclamped(a, b, t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
  }
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d(target.x - current.x, target.y - current.y, target.z - current.z);
    float m = d.magnitude();
    // Returning target itself avoids overshoot and rounding error on arrival. The zero test guards
    // the division when maxDistance is negative, which means moving away.
    if (m <= maxDistance || m == 0.0f) return target;
    float k = maxDistance / m;
    return {current.x + d.x * k, current.y + d.y * k, current.z + d.z * k};
  }
  // Unsigned angle in degrees.
  static float Angle(const Vector3& from, const Vector3& to) {
    // The product of both lengths, taken with a single root. If either vector is zero the angle is
    // reported as 0, not NaN.
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Parallel vectors can give a quotient slightly above 1 through rounding; unclamped, acos
    // would return NaN.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // Sign follows the rotation about axis that turns from toward to.
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // About up, forward to right is +90, since their cross product is up. The axis settles only
    // the sign; the size is the full angle between the vectors, not one measured in the plane
    // around the axis.
    return Angle(from, to) * (Dot(axis, Cross(from, to)) < 0.0f ? -1.0f : 1.0f);
  }
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    // Direction is kept: (0, 3, 4) limited to 2 has sq = 25, so k = 0.4 and the result is (0, 1.2,
    // 1.6).
    float k = maxLength / std::sqrt(sq);
    return {v.x * k, v.y * k, v.z * k};
  }
  static constexpr Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    float sq = Dot(onNormal, onNormal);
    // A zero normal projects to zero, so ProjectOnPlane then returns v unchanged.
    if (sq < 1e-15f) return zero();
    // Dividing by the squared length means onNormal need not be unit: (3, 4, 0) on (2, 0, 0) has k
    // = 6 / 4 = 1.5 and gives (3, 0, 0).
    float k = Dot(v, onNormal) / sq;
    return {onNormal.x * k, onNormal.y * k, onNormal.z * k};
  }
  static constexpr Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    Vector3 p = Project(v, planeNormal);
    return {v.x - p.x, v.y - p.y, v.z - p.z};
  }
  static constexpr Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
    // The normal must be unit length, as nothing here divides by it. With (0, 2, 0), direction (1,
    // -1, 0) has k = 4 and comes out as (1, 7, 0) instead of (1, 1, 0).
    float k = -2.0f * Dot(normal, direction);
    return {direction.x + k * normal.x, direction.y + k * normal.y, direction.z + k * normal.z};
  }
  static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                            float smoothTime, float deltaTime, float maxSpeed = Mathf::Infinity);
  // Turns a toward b along the arc while their lengths blend linearly; t is clamped.
  static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
  // Turns current toward target's direction by at most maxRadiansDelta (away from it when
  // negative, up to the opposite direction) and moves its length toward target's by at most
  // maxMagnitudeDelta.
  static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta);
  // Beyond 1 the turn carries on past b: unit vectors 90 degrees apart at t = 1.5 turn 135.
  static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
};

constexpr Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
constexpr Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
constexpr Vector3 operator*(Vector3 a, float s) { return a *= s; }
constexpr Vector3 operator*(float s, Vector3 a) { return a *= s; }
constexpr Vector3 operator/(Vector3 a, float s) { return a /= s; }
// Approximate: equal when closer than 1e-5.
constexpr bool operator==(const Vector3& a, const Vector3& b) { return (a - b).sqrMagnitude() < 1e-10f; }

// Reads the members of Vector3, so it has to follow the full type; code using this conversion must
// include this header.
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

}  // namespace engine
