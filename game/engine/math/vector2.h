/*
 * Two-float value type covering arithmetic, lengths, angles, interpolation and reflection. Most
 * operations return a new value; compound assignments, the mutable index operator and Normalize
 * change the vector itself. Lengths and angles are built on sqrMagnitude, and anything that
 * divides by a length first deals with the case where it is zero or tiny.
 */
#pragma once
#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

// A declaration is enough for the reference parameter below, and vector3.h includes this header,
// so including it here would be circular.
struct Vector3;

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  // Drops z; defined in vector3.h.
  explicit constexpr Vector2(const Vector3& v);

  // No range check: any index other than 0 selects y.
  constexpr float& operator[](int i) { return i == 0 ? x : y; }
  constexpr float operator[](int i) const { return i == 0 ? x : y; }

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }
  static constexpr Vector2 up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 right() { return {1.0f, 0.0f}; }

  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Too short to give a direction: zero.
  Vector2 normalized() const {
    float m = magnitude();
    // (3, 4) has length 5 and gives (0.6, 0.8).
    return m > 1e-5f ? Vector2(x / m, y / m) : zero();
  }
  void Normalize() { *this = normalized(); }

  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }

  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  static float Distance(const Vector2& a, const Vector2& b) {
    return Vector2(a.x - b.x, a.y - b.y).magnitude();
  }
  // Outside 0..1 this extrapolates: from x 2 to x 6, t = 1.5 gives 8.
  static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistance) {
    Vector2 d(target.x - current.x, target.y - current.y);
    float m = d.magnitude();
    // The zero test matters when maxDistance is negative, which otherwise moves away from target
    // and would divide by zero here.
    if (m <= maxDistance || m == 0.0f) return target;
    return {current.x + d.x / m * maxDistance, current.y + d.y / m * maxDistance};
  }
  // Unsigned angle in degrees.
  static float Angle(const Vector2& from, const Vector2& to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos returns NaN, hence the clamp.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // Positive when to is counter-clockwise from from.
  static float SignedAngle(const Vector2& from, const Vector2& to) {
    // The z part of a 3D cross product. From (1, 0) to (0, 1) it is 1, giving +90; opposite
    // vectors give 0 and count as +180.
    float s = from.x * to.y - from.y * to.x;
    return Angle(from, to) * (s < 0.0f ? -1.0f : 1.0f);
  }
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    float sq = v.sqrMagnitude();
    // Comparing squares spares the root for short vectors, and a zero vector returns before the
    // division.
    if (sq <= maxLength * maxLength) return v;
    float k = maxLength / std::sqrt(sq);
    return {v.x * k, v.y * k};
  }
  static constexpr Vector2 Reflect(const Vector2& direction, const Vector2& normal) {
    // Expects a unit normal: (1, -1) off (0, 1) gives k = 2 and the result (1, 1).
    float k = -2.0f * Dot(normal, direction);
    return {direction.x + k * normal.x, direction.y + k * normal.y};
  }
  static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
  static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
    // Works per component, so (1, 5) and (3, 2) give (1, 2), which is neither input.
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
  static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                            float smoothTime, float deltaTime, float maxSpeed = Mathf::Infinity);
};

constexpr Vector2 operator+(Vector2 a, const Vector2& b) { return a += b; }
constexpr Vector2 operator-(Vector2 a, const Vector2& b) { return a -= b; }
constexpr Vector2 operator*(Vector2 a, float s) { return a *= s; }
constexpr Vector2 operator*(float s, Vector2 a) { return a *= s; }
constexpr Vector2 operator/(Vector2 a, float s) { return a /= s; }
// Approximate: equal when closer than 1e-5.
constexpr bool operator==(const Vector2& a, const Vector2& b) { return (a - b).sqrMagnitude() < 1e-10f; }

}  // namespace engine
