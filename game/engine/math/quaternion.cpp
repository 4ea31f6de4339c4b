/*
 * Creates unit rotations from angles, axes and directions, blends between them, and reads angles
 * back out. Most results pass through Normalize, which stops rounding drift from building up and
 * turns a vanishing quaternion into the identity. Slerp and RotateTowards both end in
 * SlerpUnclamped, which hands nearly equal inputs to LerpUnclamped. Euler and eulerAngles are a
 * pair and must agree on the rotation order.
 */
#include "engine/math/quaternion.h"

namespace engine {

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
  Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.0f) return identity();
  // Rotating a vector applies the quaternion on both sides, so it stores half the angle: 90
  // degrees about up gives (0, 0.7071, 0, 0.7071).
  float half = angle * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  float hx = x * Mathf::Deg2Rad * 0.5f, hy = y * Mathf::Deg2Rad * 0.5f, hz = z * Mathf::Deg2Rad * 0.5f;
  Quaternion qx(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
  Quaternion qy(0.0f, std::sin(hy), 0.0f, std::cos(hy));
  Quaternion qz(0.0f, 0.0f, std::sin(hz), std::cos(hz));
  // eulerAngles reads its matrix entries assuming exactly this product order; changing one means
  // changing the other.
  return qy * qx * qz;
}

namespace {

// Columns are the images of right, up and forward; they must be orthonormal.
Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  // For a rotation the trace equals 4w² - 1, so a positive trace means |w| is above one half and
  // is a good divisor.
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Divide by the largest of the four candidates to stay accurate.
  if (trace > 0.0f) {
    // s is 4w, and differences of mirrored entries are 4wx, 4wy and 4wz. The identity has trace 3,
    // so s = 4 and w = 1.
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    // Here s is 4x. A half turn about x has diagonal (1, -1, -1), giving s = 4, x = 1 and w = 0,
    // where dividing by w would fail. The next two branches do the same for y and z.
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}

}  // namespace

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vector3 r = Vector3::Cross(upwards, f);
  // Also catches a zero or extremely short upwards, since the cross product scales with its
  // length.
  if (r.sqrMagnitude() < 1e-12f) {
    // Looking along upwards: any roll is as good as another, take the shortest turn.
    return FromToRotation(Vector3::forward(), f);
  }
  r.Normalize();
  // Needs no normalizing: f and r are already unit length and perpendicular.
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = from.normalized();
  Vector3 b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  float d = Vector3::Dot(a, b);
  // For opposite directions both the cross product and 1 + d vanish, leaving no axis. Any half
  // turn about a perpendicular axis does the job; the helper vector is switched when a lies mostly
  // along x so that their cross product can't collapse.
  if (d < -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(a, std::fabs(a.x) < 0.9f ? Vector3::right() : Vector3::up());
    axis.Normalize();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  Vector3 c = Vector3::Cross(a, b);
  // Cross product and 1 + cos are sin and cos of the half angle times a common factor, which
  // Normalize removes without trigonometry. Right to up gives (0, 0, 1, 1), then (0, 0, 0.7071,
  // 0.7071).
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
  float n = Dot(q, q);
  if (n == 0.0f) return identity();
  // Dividing by the squared length makes this a true inverse for non-unit input as well.
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
  float m = std::sqrt(Dot(q, q));
  if (m < 1e-6f) return identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // The absolute value treats q and -q as one rotation, keeping the result within 0 to 180; the
  // cap keeps rounding from pushing acos out of its domain.
  float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
  // Differences under about 0.16 degrees report as 0, which makes RotateTowards snap to its
  // target.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b0, float t) {
  Quaternion b = b0;
  float d = Dot(a, b);
  // Take the short way round.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Within about 3.6 degrees of rotation sin(theta) becomes a poor divisor, and a normalized
  // straight blend is practically identical.
  if (d > 0.9995f) return LerpUnclamped(a, b, t);
  float theta = std::acos(Mathf::Min(d, 1.0f));
  float s = std::sin(theta);
  // For rotations 90 degrees apart theta is 45 degrees, so t = 0.5 weighs both ends by 0.3827 /
  // 0.7071 = 0.541. A t outside 0 to 1 extrapolates along the same arc.
  float wa = std::sin((1.0f - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  float u = 1.0f - t;
  float v = t * sign;
  return Normalize({a.x * u + b.x * v, a.y * u + b.y * v, a.z * u + b.z * v, a.w * u + b.w * v});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  // The zero test guards the division below when maxDegreesDelta is negative; otherwise a negative
  // step turns away from the target.
  if (angle == 0.0f || angle <= maxDegreesDelta) return to;
  return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

namespace {

// Moves the signed results of asin and atan2 into [0, 360): -90 becomes 270.
float WrapDegrees(float radians) { return Mathf::Repeat(radians * Mathf::Rad2Deg, 360.0f); }

}  // namespace

Vector3 Quaternion::eulerAngles() const {
  // Entries of the rotation matrix R = Ry * Rx * Rz that the angles can be read from.
  float m02 = 2.0f * (x * z + w * y);
  float m22 = 1.0f - 2.0f * (x * x + y * y);
  float m10 = 2.0f * (x * y + w * z);
  float m11 = 1.0f - 2.0f * (x * x + z * z);
  float m12 = 2.0f * (y * z - w * x);
  // m12 is -sin(x); the clamp keeps rounding from making asin return NaN.
  float sinPitch = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float pitch = std::asin(sinPitch);
  if (std::fabs(sinPitch) > 0.99999f) {
    // Gimbal lock: yaw and roll turn about the same axis; put it all in yaw.
    float m00 = 1.0f - 2.0f * (y * y + z * z);
    float m20 = 2.0f * (x * z - w * y);
    // The usual entries all shrink toward zero here, so yaw comes from the first column instead.
    // Euler(90, 30, 10) reads back as about (90, 20, 0), the same rotation.
    return {WrapDegrees(pitch), WrapDegrees(std::atan2(-m20, m00)), 0.0f};
  }
  // Both atan2 pairs share the factor cos(x), which cancels because asin keeps it non-negative.
  // Angles may differ from those given to Euler: (120, 0, 0) returns as (60, 180, 180).
  return {WrapDegrees(pitch), WrapDegrees(std::atan2(m02, m22)), WrapDegrees(std::atan2(m10, m11))};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  Quaternion q = Normalize(*this);
  float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
  // The sign of w is kept, so the angle spans 0 to 360: w = -0.7071 gives 270.
  angle = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  axis = s < 1e-6f ? Vector3::right() : Vector3(q.x / s, q.y / s, q.z / s);
}

}  // namespace engine
