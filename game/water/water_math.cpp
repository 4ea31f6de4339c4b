/*
 * Computes plane mirrors and oblique near planes on column-major matrices, where element i lies in
 * row i % 4, column i / 4.
 */
#include "water/water_math.h"

namespace game::water {

using namespace engine;

namespace {
float Sgn(float a) { return a > 0 ? 1.0f : (a < 0 ? -1.0f : 0.0f); }
}  // namespace

// A mirror at height 3 is the plane (0, 1, 0, -3): m[5] is -1 and m[13] is 6, so y = 5 goes to 1.
Matrix4x4 ReflectionMatrix(const Vector4& p) {
  Matrix4x4 m;
  m[0] = 1 - 2 * p.x * p.x;
  m[4] = -2 * p.x * p.y;
  m[8] = -2 * p.x * p.z;
  m[12] = -2 * p.w * p.x;
  m[1] = -2 * p.y * p.x;
  m[5] = 1 - 2 * p.y * p.y;
  m[9] = -2 * p.y * p.z;
  m[13] = -2 * p.w * p.y;
  m[2] = -2 * p.z * p.x;
  m[6] = -2 * p.z * p.y;
  m[10] = 1 - 2 * p.z * p.z;
  m[14] = -2 * p.w * p.z;
  m[3] = 0;
  m[7] = 0;
  m[11] = 0;
  m[15] = 1;
  return m;
}

Vector4 CameraSpacePlane(const Matrix4x4& worldToCamera, const Vector3& p, const Vector3& n, float side, float offset) {
  const Vector3 q = p + n * offset;
  const Vector3 cp = worldToCamera.MultiplyPoint(q);
  const Vector3 cn = worldToCamera.MultiplyVector(n).normalized() * side;
  return Vector4(cn.x, cn.y, cn.z, -Vector3::Dot(cp, cn));
}

Matrix4x4 ObliqueProjection(Matrix4x4 P, const Vector4& c) {
  // The far corner on c's positive side, in view space; scaling c by it keeps that corner on the
  // far plane.
  const Vector4 q = P.inverse() * Vector4(Sgn(c.x), Sgn(c.y), 1, 1);
  const Vector4 k = c * (2.0f / Vector4::Dot(c, q));
  P[2] = k.x - P[3];
  P[6] = k.y - P[7];
  P[10] = k.z - P[11];
  P[14] = k.w - P[15];
  return P;
}

}  // namespace game::water
