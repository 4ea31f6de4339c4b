/*
 * Builds, combines, applies and inverts 4x4 transforms over a column-major array. The factories
 * write basis vectors, translation and projection terms straight into their slots, and the product
 * chains them so that the right-hand operand acts first. Inversion and determinant share one set
 * of 2x2 minors, computed once per call. Each operation fills a fresh result, so assigning it back
 * over an operand is fine.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  const Quaternion& q = rotation;
  // The expansion below holds only for a unit quaternion; any other length skews the axes. With y
  // = w = 0.7071 (90 degrees about y), yy = wy = 0.5, so the third column becomes (1, 0, 0) *
  // scale.z: forward lands on right.
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 r;
  // Each scale factor multiplies a whole column, never a row, which is what makes scaling happen
  // before rotation.
  r.e[0] = (1.0f - 2.0f * (yy + zz)) * scale.x;
  r.e[1] = 2.0f * (xy + wz) * scale.x;
  r.e[2] = 2.0f * (xz - wy) * scale.x;
  r.e[4] = 2.0f * (xy - wz) * scale.y;
  r.e[5] = (1.0f - 2.0f * (xx + zz)) * scale.y;
  r.e[6] = 2.0f * (yz + wx) * scale.y;
  r.e[8] = 2.0f * (xz + wy) * scale.z;
  r.e[9] = 2.0f * (yz - wx) * scale.z;
  r.e[10] = (1.0f - 2.0f * (xx + yy)) * scale.z;
  r.e[12] = position.x;
  r.e[13] = position.y;
  r.e[14] = position.z;
  r.e[15] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
  Matrix4x4 r = identity();
  r.e[12] = v.x;
  r.e[13] = v.y;
  r.e[14] = v.z;
  return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) { return TRS(Vector3::zero(), q, Vector3::one()); }

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
  Matrix4x4 r;
  r.e[0] = v.x;
  r.e[5] = v.y;
  r.e[10] = v.z;
  r.e[15] = 1.0f;
  return r;
}

// Opposite bounds must differ, since each difference is a divisor. With left 0 and right 800, x =
// 200 maps to 200 * 2 / 800 - 1 = -0.5.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 r = identity();
  r.m(0, 0) = 2.0f / (right - left);
  r.m(1, 1) = 2.0f / (top - bottom);
  r.m(2, 2) = -2.0f / (zFar - zNear);
  r.m(0, 3) = -(right + left) / (right - left);
  r.m(1, 3) = -(top + bottom) / (top - bottom);
  r.m(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
  float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 r;
  r.m(0, 0) = f / aspect;
  r.m(1, 1) = f;
  // With near 1 and far 3 these two terms are -2 and -3. At z = -1 clip z is -1 with w 1, and at z
  // = -3 it is 3 with w 3, giving -1 and +1 after the divide.
  r.m(2, 2) = (zFar + zNear) / (zNear - zFar);
  r.m(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
  // Copies -z into w, so the later divide shrinks things with distance. The last diagonal element
  // must stay zero for this.
  r.m(3, 2) = -1.0f;
  return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      r.m(row, c) = a.m(row, 0) * b.m(0, c) + a.m(row, 1) * b.m(1, c) + a.m(row, 2) * b.m(2, c) +
                    a.m(row, 3) * b.m(3, c);
    }
  }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  Vector4 v = *this * Vector4(p, 1.0f);
  // A w of zero has no finite image; the result is then the zero vector instead of infinities.
  float w = v.w != 0.0f ? 1.0f / v.w : 0.0f;
  return {v.x * w, v.y * w, v.z * w};
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) r.m(c, row) = m(row, c);
  return r;
}

namespace {

// The 2x2 minors of the top two and bottom two rows, shared by the determinant and the inverse.
struct Minors {
  // Equal numbers mean equal column pairs: 0 is columns 0 and 1, then 02, 03, 12, 13, and 5 is
  // columns 2 and 3. The s values come from the top rows, the c values from the bottom rows.
  float s0, s1, s2, s3, s4, s5, c5, c4, c3, c2, c1, c0;
  explicit Minors(const Matrix4x4& a) {
    s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
  }
  // Laplace expansion over row pairs: every s meets the c of the two columns it leaves out, so the
  // indices add up to 5. For scale (2, 3, 4), s0 = 6 and c5 = 4 give 24.
  float determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

}  // namespace

float Matrix4x4::determinant() const { return Minors(*this).determinant(); }

Matrix4x4 Matrix4x4::inverse() const {
  const Matrix4x4& a = *this;
  Minors k(a);
  float det = k.determinant();
  // The test is for exact zero, so a nearly singular matrix is still inverted. Tiny scales can
  // underflow to zero here: 1e-16 on all three axes has determinant 1e-48, below float range.
  if (det == 0.0f || !std::isfinite(det)) return zero();
  float inv = 1.0f / det;
  Matrix4x4 r;
  // Adjugate over determinant: entry (row, col) is the signed cofactor of (col, row). The first
  // two columns use the c minors and the last two the s minors, so indices and signs must change
  // together. For scale (2, 3, 4) this entry is 3 * 4 / 24 = 0.5.
  r(0, 0) = (a(1, 1) * k.c5 - a(1, 2) * k.c4 + a(1, 3) * k.c3) * inv;
  r(0, 1) = (-a(0, 1) * k.c5 + a(0, 2) * k.c4 - a(0, 3) * k.c3) * inv;
  r(0, 2) = (a(3, 1) * k.s5 - a(3, 2) * k.s4 + a(3, 3) * k.s3) * inv;
  r(0, 3) = (-a(2, 1) * k.s5 + a(2, 2) * k.s4 - a(2, 3) * k.s3) * inv;
  r(1, 0) = (-a(1, 0) * k.c5 + a(1, 2) * k.c2 - a(1, 3) * k.c1) * inv;
  r(1, 1) = (a(0, 0) * k.c5 - a(0, 2) * k.c2 + a(0, 3) * k.c1) * inv;
  r(1, 2) = (-a(3, 0) * k.s5 + a(3, 2) * k.s2 - a(3, 3) * k.s1) * inv;
  r(1, 3) = (a(2, 0) * k.s5 - a(2, 2) * k.s2 + a(2, 3) * k.s1) * inv;
  r(2, 0) = (a(1, 0) * k.c4 - a(1, 1) * k.c2 + a(1, 3) * k.c0) * inv;
  r(2, 1) = (-a(0, 0) * k.c4 + a(0, 1) * k.c2 - a(0, 3) * k.c0) * inv;
  r(2, 2) = (a(3, 0) * k.s4 - a(3, 1) * k.s2 + a(3, 3) * k.s0) * inv;
  r(2, 3) = (-a(2, 0) * k.s4 + a(2, 1) * k.s2 - a(2, 3) * k.s0) * inv;
  r(3, 0) = (-a(1, 0) * k.c3 + a(1, 1) * k.c1 - a(1, 2) * k.c0) * inv;
  r(3, 1) = (a(0, 0) * k.c3 - a(0, 1) * k.c1 + a(0, 2) * k.c0) * inv;
  r(3, 2) = (-a(3, 0) * k.s3 + a(3, 1) * k.s1 - a(3, 2) * k.s0) * inv;
  r(3, 3) = (a(2, 0) * k.s3 - a(2, 1) * k.s1 + a(2, 2) * k.s0) * inv;
  return r;
}

}  // namespace engine
