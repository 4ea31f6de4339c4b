/*
 * Four-float value type whose operations treat w exactly like the other components. Lengths, dot
 * products, blends and comparisons therefore run in four dimensions, and nothing here divides by
 * w. Code holding a point or direction in homogeneous form must keep track of w itself.
 */
#pragma once
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // A point wants w = 1, a direction w = 0.
  explicit constexpr Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}

  // Indices 0 to 2 are x, y and z; every other value falls through to w.
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  // Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3).
  constexpr Vector3 xyz() const { return {x, y, z}; }

  static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector4 normalized() const {
    float m = magnitude();
    // w counts toward the length: (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8). To
    // normalize a direction alone, w must be 0.
    return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : zero();
  }
  void Normalize() { *this = normalized(); }

  // Negates w too, so a point with w = 1 ends up with w = -1.
  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vector4& operator+=(const Vector4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  constexpr Vector4& operator-=(const Vector4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  constexpr Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
  constexpr Vector4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }

  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static float Distance(const Vector4& a, const Vector4& b) {
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w).magnitude();
  }
  // t is used as given, so values outside 0..1 extrapolate. Blending two points with w = 1 keeps w
  // at 1, since the difference in w is 0.
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
  }
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistance) {
    Vector4 d(target.x - current.x, target.y - current.y, target.z - current.z, target.w - current.w);
    float m = d.magnitude();
    // Within reach, target is returned exactly. The zero test matters only for a negative
    // maxDistance, where m = 0 would otherwise reach the division.
    if (m <= maxDistance || m == 0.0f) return target;
    float k = maxDistance / m;
    return {current.x + d.x * k, current.y + d.y * k, current.z + d.z * k, current.w + d.w * k};
  }
  static constexpr Vector4 Project(const Vector4& v, const Vector4& onNormal) {
    float sq = Dot(onNormal, onNormal);
    // Too short a vector to project onto gives zero instead of dividing by almost nothing.
    if (sq < 1e-15f) return zero();
    float k = Dot(v, onNormal) / sq;
    return {onNormal.x * k, onNormal.y * k, onNormal.z * k, onNormal.w * k};
  }
  static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
    // Each component is chosen on its own, w included, so the result can mix both inputs.
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
  }
  static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
  }
};

// A point plus a direction stays a point, as w is 1 + 0 = 1.
constexpr Vector4 operator+(Vector4 a, const Vector4& b) { return a += b; }
// The difference of two points is a direction: w is 1 - 1 = 0.
constexpr Vector4 operator-(Vector4 a, const Vector4& b) { return a -= b; }
constexpr Vector4 operator*(Vector4 a, float s) { return a *= s; }
constexpr Vector4 operator*(float s, Vector4 a) { return a *= s; }
constexpr Vector4 operator/(Vector4 a, float s) { return a /= s; }
// Approximate: equal when closer than 1e-5.
constexpr bool operator==(const Vector4& a, const Vector4& b) { return (a - b).sqrMagnitude() < 1e-10f; }

}  // namespace engine
