#pragma once
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

// Column-major 4x4 matrix acting on column vectors: element index = row + 4 * column, the same
// layout glUniformMatrix4fv expects without transposing. Default constructed it is all zeros.
struct Matrix4x4 {
  float e[16] = {};

  constexpr float& m(int row, int col) { return e[row + 4 * col]; }
  constexpr float m(int row, int col) const { return e[row + 4 * col]; }
  constexpr float& operator()(int row, int col) { return e[row + 4 * col]; }
  constexpr float operator()(int row, int col) const { return e[row + 4 * col]; }
  constexpr float& operator[](int index) { return e[index]; }
  constexpr float operator[](int index) const { return e[index]; }
  const float* data() const { return e; }
  float* data() { return e; }

  static constexpr Matrix4x4 zero() { return {}; }
  static constexpr Matrix4x4 identity() {
    Matrix4x4 r;
    r.e[0] = r.e[5] = r.e[10] = r.e[15] = 1.0f;
    return r;
  }

  // Scales, then rotates, then translates.
  static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
  static Matrix4x4 Translate(const Vector3& v);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& v);
  // OpenGL projections: view space looks down -z, and z = -near / -far map to clip z -1 / +1.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);

  // The zero matrix when singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;

  constexpr Vector4 GetColumn(int c) const { return {e[4 * c], e[4 * c + 1], e[4 * c + 2], e[4 * c + 3]}; }
  constexpr Vector4 GetRow(int r) const { return {e[r], e[r + 4], e[r + 8], e[r + 12]}; }
  constexpr void SetColumn(int c, const Vector4& v) {
    e[4 * c] = v.x; e[4 * c + 1] = v.y; e[4 * c + 2] = v.z; e[4 * c + 3] = v.w;
  }
  constexpr void SetRow(int r, const Vector4& v) {
    e[r] = v.x; e[r + 4] = v.y; e[r + 8] = v.z; e[r + 12] = v.w;
  }
  constexpr Vector3 GetPosition() const { return {e[12], e[13], e[14]}; }

  // Full projective transform, divided by the resulting w.
  Vector3 MultiplyPoint(const Vector3& p) const;
  // Affine transforms only: the bottom row is assumed to be (0, 0, 0, 1).
  constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
    return {e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12],
            e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
            e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14]};
  }
  // Directions: translation does not apply.
  constexpr Vector3 MultiplyVector(const Vector3& v) const {
    return {e[0] * v.x + e[4] * v.y + e[8] * v.z,
            e[1] * v.x + e[5] * v.y + e[9] * v.z,
            e[2] * v.x + e[6] * v.y + e[10] * v.z};
  }
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);

constexpr Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
  return {a.e[0] * v.x + a.e[4] * v.y + a.e[8] * v.z + a.e[12] * v.w,
          a.e[1] * v.x + a.e[5] * v.y + a.e[9] * v.z + a.e[13] * v.w,
          a.e[2] * v.x + a.e[6] * v.y + a.e[10] * v.z + a.e[14] * v.w,
          a.e[3] * v.x + a.e[7] * v.y + a.e[11] * v.z + a.e[15] * v.w};
}

}  // namespace engine
