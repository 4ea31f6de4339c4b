/*
 * Pins down the conventions of the math types with worked values: scalar helpers, vectors,
 * quaternions and matrices. Most tests walk a table of cases and name the failing one in the
 * message. Results are compared through the types' own tolerant operator==, through the Near
 * helpers, or within an explicit margin where rounding builds up. The conventions depend on each
 * other: a rotation's direction is checked on the quaternion and again on the matrix made from it,
 * and the matrix tests then build on those rotations.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

using namespace engine;

namespace {

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  // The tolerance bounds the length of the difference, not each component by itself.
  if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

::testing::AssertionResult Near(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-4f) {
  // Stops at the first element out of tolerance and reports its index, which counts down the
  // columns.
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(a[i] - b[i]) > tol)
      return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Mathf, ScalarConventions) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  // Negative zero compares equal to zero, so it counts as not negative and gives 1.
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);

  struct Case { const char* name; float got, want; };
  // Repeat stays below its length: -1e-9 + 360 would round to 360 in float, so 0 is wanted.
  // DeltaAngle takes the short way, and an exact half turn comes out positive. The angle functions
  // do not wrap their results: LerpAngle(350, 10, .5) is 350 + 20 / 2 = 360, and with t = 2,
  // clamped to 1, 10 - 20 gives -10. InverseLerp over an empty range gives 0 instead of dividing
  // by zero. SmoothStep at .25 is 2 × .0625 × 2.5 = .3125. Round sends halves to the even
  // neighbour.
  const Case cases[] = {
      {"Repeat(-1, 360)", Mathf::Repeat(-1.0f, 360.0f), 359.0f},
      {"Repeat(725, 360)", Mathf::Repeat(725.0f, 360.0f), 5.0f},
      {"Repeat(-720, 360)", Mathf::Repeat(-720.0f, 360.0f), 0.0f},
      {"Repeat(-1e-9, 360)", Mathf::Repeat(-1e-9f, 360.0f), 0.0f},
      {"PingPong(3, 2)", Mathf::PingPong(3.0f, 2.0f), 1.0f},
      {"DeltaAngle(10, 350)", Mathf::DeltaAngle(10.0f, 350.0f), -20.0f},
      {"DeltaAngle(350, 10)", Mathf::DeltaAngle(350.0f, 10.0f), 20.0f},
      {"DeltaAngle(0, 540)", Mathf::DeltaAngle(0.0f, 540.0f), 180.0f},
      {"DeltaAngle(-170, 170)", Mathf::DeltaAngle(-170.0f, 170.0f), -20.0f},
      {"LerpAngle(350, 10, .5)", Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f},
      {"LerpAngle(10, 350, 2)", Mathf::LerpAngle(10.0f, 350.0f, 2.0f), -10.0f},
      {"MoveTowardsAngle(350, 10, 5)", Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f},
      {"MoveTowards(0, 1, 5)", Mathf::MoveTowards(0.0f, 1.0f, 5.0f), 1.0f},
      {"MoveTowards(0, -4, 1)", Mathf::MoveTowards(0.0f, -4.0f, 1.0f), -1.0f},
      {"Lerp clamps", Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f},
      {"LerpUnclamped", Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f},
      {"InverseLerp(2, 2, 5)", Mathf::InverseLerp(2.0f, 2.0f, 5.0f), 0.0f},
      {"InverseLerp(2, 4, 3.5)", Mathf::InverseLerp(2.0f, 4.0f, 3.5f), 0.75f},
      {"SmoothStep(0, 2, .25)", Mathf::SmoothStep(0.0f, 2.0f, 0.25f), 0.3125f},
      {"Round(0.5)", Mathf::Round(0.5f), 0.0f},
      {"Round(1.5)", Mathf::Round(1.5f), 2.0f},
      {"Round(2.5)", Mathf::Round(2.5f), 2.0f},
      {"Round(-1.5)", Mathf::Round(-1.5f), -2.0f},
      {"Round(-2.5)", Mathf::Round(-2.5f), -2.0f},
      {"Round(2.6)", Mathf::Round(2.6f), 3.0f},
      {"Round(-2.4)", Mathf::Round(-2.4f), -2.0f},
      {"RoundToInt(3.5)", static_cast<float>(Mathf::RoundToInt(3.5f)), 4.0f},
      {"FloorToInt(-0.5)", static_cast<float>(Mathf::FloorToInt(-0.5f)), -1.0f},
      {"CeilToInt(-0.5)", static_cast<float>(Mathf::CeilToInt(-0.5f)), 0.0f},
      {"Min list", Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f},
      {"Max list", Mathf::Max({3.0f, -1.0f, 2.0f}), 3.0f},
      {"Log(8, 2)", Mathf::Log(8.0f, 2.0f), 3.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4f) << c.name;

  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  // The tolerance grows with the size of the numbers: half a unit passes at a million, while 1e-5
  // is already too much next to zero.
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-5f));
}

TEST(Mathf, SmoothDampSettlesWithoutOvershoot) {
  // Initial velocities toward, away from and past the target.
  for (float v0 : {0.0f, -20.0f, 50.0f, 500.0f}) {
    float x = 0.0f, v = v0;
    for (int i = 0; i < 600; ++i) {
      x = Mathf::SmoothDamp(x, 10.0f, v, 0.3f, 1.0f / 60.0f);
      ASSERT_LE(x, 10.0f) << "v0 " << v0 << " frame " << i;
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f) << "v0 " << v0;
  }
}

TEST(Mathf, SmoothDampFollowsTheCriticallyDampedSpringAtAnyFrameRate) {
  // Runs the damping from rest for the given time at one frame rate. Adding 0.5 before the cast
  // rounds to the nearest frame count, so a product such as 5.9999 still gives 6 frames.
  auto at = [](float fps, float seconds) {
    float x = 0.0f, v = 0.0f;
    int frames = static_cast<int>(seconds * fps + 0.5f);
    for (int i = 0; i < frames; ++i) x = Mathf::SmoothDamp(x, 10.0f, v, 0.3f, 1.0f / fps);
    return x;
  };
  // From rest at 0 toward 10: x(t) = 10 - 10 (1 + wt) e^(-wt), w = 2 / 0.3.
  const struct { float seconds, expected; } spring[] = {{0.1f, 1.44305f}, {0.3f, 5.93994f}, {0.6f, 9.08422f}};
  // At 0.1 s wt is 2/3, so x is 10 - 10 × 1.6667 × 0.5134, about 1.443. That has to hold whether
  // it took 2 frames at 20 fps or 12 at 120.
  for (const auto& [seconds, expected] : spring) {
    for (float fps : {20.0f, 30.0f, 60.0f, 120.0f}) {
      EXPECT_NEAR(at(fps, seconds), expected, 0.02f) << seconds << " s at " << fps << " fps";
    }
  }
}

TEST(Mathf, SmoothDampRespectsMaxSpeedAndWrapsAngles) {
  float x = 0.0f, v = 0.0f;
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 120; ++i) {
    float next = Mathf::SmoothDamp(x, 100.0f, v, 0.1f, dt, 5.0f);
    // The speed is measured from the positions, not read from v, with one percent allowed for
    // rounding.
    EXPECT_LE((next - x) / dt, 5.0f * 1.01f);
    x = next;
  }
  // Two seconds at no more than 5 per second can cover about 10. Passing 5 shows that the limit
  // slows the motion without stalling it.
  EXPECT_GT(x, 5.0f);

  // The angle climbs from 350 toward 370 and is not wrapped on the way, which is why the final
  // check uses DeltaAngle: 370 and 10 are the same direction.
  float angle = 350.0f, av = 0.0f;
  for (int i = 0; i < 300; ++i) {
    float next = Mathf::SmoothDampAngle(angle, 10.0f, av, 0.2f, dt);
    ASSERT_GE(next, angle) << "must go up through 360, the short way";
    angle = next;
  }
  EXPECT_NEAR(Mathf::DeltaAngle(angle, 10.0f), 0.0f, 1e-3f);

  float still = 3.0f, sv = 1.0f;
  EXPECT_EQ(Mathf::SmoothDamp(still, 9.0f, sv, 0.2f, 0.0f), 3.0f) << "a zero step changes nothing";
}

TEST(Vector, NormalizeEqualityAndConversions) {
  // Below some length between 1e-6 and 1e-4 a vector has no usable direction and normalizes to
  // zero, so very small input does not blow up into a unit vector.
  EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
  EXPECT_EQ(Vector3(1e-4f, 0, 0).normalized(), Vector3::right());
  EXPECT_EQ(Vector2(0, 1e-6f).normalized(), Vector2::zero());
  Vector3 v(3, 0, 4);
  v.Normalize();
  EXPECT_FLOAT_EQ(v.magnitude(), 1.0f);

  // Equality has slack: a difference of 1e-6 is equal and 1e-4 is not. EXPECT_EQ on vectors goes
  // through the same operator, so it is not a bitwise comparison.
  EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1 + 1e-6f, 2, 3 - 1e-6f));
  EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1 + 1e-4f, 2, 3));
  EXPECT_TRUE(Vector2(1, 2) != Vector2(1, 2.001f));

  EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
  EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
  EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1).w, 1.0f);
  EXPECT_EQ(Vector3(1, 2, 3)[2], 3.0f);
}

TEST(Vector, Vector3Operations) {
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
  EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3(1, 1, 0)), 45.0f, 1e-3f);
  EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3::left()), 180.0f, 1e-3f);
  // A zero vector has no direction, so the angle is defined as 0 rather than the result of a
  // division by zero.
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
  EXPECT_EQ(Vector3::Project(Vector3(2, 3, 4), Vector3(0, 5, 0)), Vector3(0, 3, 0));
  EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(2, 3, 4), Vector3::up()), Vector3(2, 0, 4));
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(0, 10, 0), 3), Vector3(0, 3, 0));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(0, 1, 0), 3), Vector3(0, 1, 0));
  EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
  // Direction and length are interpolated separately: halfway from right to forward is 45 degrees,
  // and halfway from length 1 to 3 is 2.
  EXPECT_EQ(Vector3::Slerp(Vector3::right(), Vector3::forward() * 3.0f, 0.5f), Vector3(1, 0, 1).normalized() * 2.0f);
  // Opposite vectors still turn, through some perpendicular.
  Vector3 half = Vector3::Slerp(Vector3::right(), Vector3::left(), 0.5f);
  // Opposite vectors do not determine a plane to turn in, so the test fixes only the length and
  // the right angle to the start, not the direction.
  EXPECT_NEAR(half.magnitude(), 1.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Dot(half, Vector3::right()), 0.0f, 1e-4f);

  Vector3 pos, vel;
  for (int i = 0; i < 300; ++i) {
    pos = Vector3::SmoothDamp(pos, Vector3(3, 0, 4), vel, 0.25f, 1.0f / 60.0f);
    // The offset from the target, projected on the direction of travel, is negative until the
    // target is reached; a positive value beyond rounding means it was passed.
    ASSERT_LE(Vector3::Dot(pos - Vector3(3, 0, 4), Vector3(3, 0, 4)), 1e-5f) << "overshot at frame " << i;
  }
  EXPECT_EQ(pos, Vector3(3, 0, 4));
}

TEST(Quaternion, RotationConventions) {
  const Vector3 right = Vector3::right(), up = Vector3::up(), fwd = Vector3::forward();
  struct Case { const char* name; Quaternion q; Vector3 in, out; };
  const Case cases[] = {
      {"+90 y: forward -> right", Quaternion::AngleAxis(90, up), fwd, right},
      {"+90 x: up -> forward", Quaternion::AngleAxis(90, right), up, fwd},
      {"+90 x: forward -> down", Quaternion::AngleAxis(90, right), fwd, Vector3::down()},
      {"+90 z: up -> left", Quaternion::AngleAxis(90, fwd), up, Vector3::left()},
      {"Euler y", Quaternion::Euler(0, 90, 0), fwd, right},
      {"Euler x", Quaternion::Euler(90, 0, 0), up, fwd},
      {"Euler z", Quaternion::Euler(0, 0, 90), up, Vector3::left()},
      // x before y: up -> forward -> right.
      {"Euler x then y", Quaternion::Euler(90, 90, 0), up, right},
      // z before y: up -> left -> forward.
      {"Euler z then y", Quaternion::Euler(0, 90, 90), up, fwd},
      // z before x: up -> left, which x leaves alone.
      {"Euler z then x", Quaternion::Euler(90, 0, 90), up, Vector3::left()},
      {"product applies right first", Quaternion::AngleAxis(90, up) * Quaternion::AngleAxis(90, right), up, right},
      {"LookRotation forward", Quaternion::LookRotation(right), fwd, right},
      {"LookRotation keeps up", Quaternion::LookRotation(right), up, up},
      {"LookRotation down", Quaternion::LookRotation(Vector3::down(), fwd), up, fwd},
      {"FromTo", Quaternion::FromToRotation(up, Vector3(1, 1, 0)), up, Vector3(1, 1, 0).normalized()},
      {"FromTo opposite", Quaternion::FromToRotation(fwd, Vector3::back()), fwd, Vector3::back()},
      {"Inverse", Quaternion::Inverse(Quaternion::AngleAxis(90, up)), right, fwd},
  };
  for (const Case& c : cases) {
    // Both forms of the rotation have to agree, so a sign error in the conversion to a matrix
    // shows up here even when the quaternion is right.
    EXPECT_TRUE(Near(c.q * c.in, c.out)) << c.name;
    EXPECT_TRUE(Near(Matrix4x4::Rotate(c.q).MultiplyVector(c.in), c.out)) << c.name << " as matrix";
  }

  // Euler angles are the product y * x * z. The right factor applies first, so a vector turns
  // about z, then x, then y; changing this order would change every orientation given by angles.
  for (Vector3 e : {Vector3(30, 45, 60), Vector3(-80, 200, 10), Vector3(5, -170, 300)}) {
    Quaternion composed =
        Quaternion::AngleAxis(e.y, up) * Quaternion::AngleAxis(e.x, right) * Quaternion::AngleAxis(e.z, fwd);
    EXPECT_EQ(Quaternion::Euler(e), composed);
  }
}

TEST(Quaternion, EulerAnglesReadBackInRange) {
  struct Case { Vector3 in, out; };
  // Negative angles and full turns come back within 0 to 360: -30 reads as 330 and 370 as 10. The
  // pitches stay short of 90 degrees either way, where the three angles are still unique.
  const Case cases[] = {
      {{30, 45, 60}, {30, 45, 60}},
      {{-30, -45, -60}, {330, 315, 300}},
      {{10, 370, 0}, {10, 10, 0}},
      {{89, 200, 350}, {89, 200, 350}},
      {{-89, 0, 179}, {271, 0, 179}},
      {{0, -1e-4f, 0}, {0, 359.9999f, 0}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f) << c.in.x << " " << c.in.y << " " << c.in.z;
      EXPECT_LT(e[i], 360.0f) << c.in.x << " " << c.in.y << " " << c.in.z;
      // Compared as directions, because 359.9999 and 0 are almost the same angle though far apart
      // as numbers.
      EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.out[i]), 0.0f, 2e-3f) << "axis " << i << " of " << c.in.x << " "
                                                                   << c.in.y << " " << c.in.z;
    }
  }
  // At ±90 pitch the split between yaw and roll is free, but the rotation must survive.
  for (Vector3 in : {Vector3(90, 30, 20), Vector3(-90, 0, 45)}) {
    // Only the rotation rebuilt from the angles is compared, not the angles themselves.
    Quaternion q = Quaternion::Euler(in);
    EXPECT_EQ(Quaternion::Euler(q.eulerAngles()), q);
  }
}

TEST(Quaternion, InterpolationAndAngles) {
  Quaternion a = Quaternion::identity(), b = Quaternion::AngleAxis(90, Vector3::up());
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  EXPECT_EQ(Quaternion::Angle(b, b), 0.0f);
  EXPECT_EQ(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up()));
  // t is clamped to 1, so 2 gives the end and does not turn on to 180 degrees.
  EXPECT_EQ(Quaternion::Slerp(a, b, 2.0f), b);
  // Lerp matches Slerp here because halfway is symmetric; at other values of t the two generally
  // differ.
  EXPECT_EQ(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up()));
  // -b is the same rotation: interpolation must still take the short way.
  Quaternion negB(-b.x, -b.y, -b.z, -b.w);
  EXPECT_TRUE(b == negB);
  // Without flipping the sign of one end, the blend would go the long way round and miss 45
  // degrees.
  EXPECT_EQ(Quaternion::Slerp(a, negB, 0.5f), Quaternion::AngleAxis(45, Vector3::up()));
  // The step is in degrees. The whole turn is 90, so a step of 30 stops at 30, and one of 120 ends
  // at b without passing it.
  EXPECT_EQ(Quaternion::RotateTowards(a, b, 30), Quaternion::AngleAxis(30, Vector3::up()));
  EXPECT_EQ(Quaternion::RotateTowards(a, b, 120), b);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(b * Quaternion::Inverse(b), Quaternion::identity());
}

TEST(Matrix4x4, ElementNumberingIsColumnMajor) {
  Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
  EXPECT_EQ(t[12], 1.0f);
  EXPECT_EQ(t[13], 2.0f);
  EXPECT_EQ(t[14], 3.0f);
  EXPECT_EQ(t.data()[14], 3.0f);
  EXPECT_EQ(t.m(2, 3), 3.0f);
  EXPECT_EQ(t(1, 3), 2.0f);

  Matrix4x4 m;
  // Each element holds its own index, so a read shows where it came from: row 1, column 2 is 1 + 2
  // × 4 = 9.
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i);
  EXPECT_EQ(m(1, 2), 9.0f);  // row 1, column 2
  EXPECT_EQ(m.GetColumn(1), Vector4(4, 5, 6, 7));
  EXPECT_EQ(m.GetRow(1), Vector4(1, 5, 9, 13));
  EXPECT_EQ(m.transpose().GetRow(1), Vector4(4, 5, 6, 7));
  // Row 0 covers elements 0, 4, 8 and 12, and column 3 covers 12 to 15. They share element 12, so
  // the later write wins and it holds 9, not -4.
  m.SetRow(0, Vector4(-1, -2, -3, -4));
  m.SetColumn(3, Vector4(9, 9, 9, 9));
  EXPECT_EQ(m[4], -2.0f);
  EXPECT_EQ(m[12], 9.0f);
  EXPECT_EQ(m[0], -1.0f);
}

TEST(Matrix4x4, PointsVectorsAndProjection) {
  // TRS scales first, then rotates, then moves: forward (0, 0, 1) becomes (0, 0, 2), then (2, 0,
  // 0), then (12, 0, 0). A vector skips the move and stays (2, 0, 0), just as w = 0 does below.
  Matrix4x4 trs = Matrix4x4::TRS(Vector3(10, 0, 0), Quaternion::AngleAxis(90, Vector3::up()), Vector3(2, 2, 2));
  EXPECT_TRUE(Near(trs.MultiplyPoint(Vector3::forward()), Vector3(12, 0, 0)));
  EXPECT_TRUE(Near(trs.MultiplyPoint3x4(Vector3::forward()), Vector3(12, 0, 0)));
  EXPECT_TRUE(Near(trs.MultiplyVector(Vector3::forward()), Vector3(2, 0, 0)));
  EXPECT_TRUE(Near(trs, Matrix4x4::Translate(Vector3(10, 0, 0)) * Matrix4x4::Rotate(Quaternion::AngleAxis(90, Vector3::up())) *
                            Matrix4x4::Scale(Vector3(2, 2, 2))));
  EXPECT_TRUE((trs * Vector4(Vector3::forward(), 1.0f)).xyz() == Vector3(12, 0, 0));
  EXPECT_TRUE((trs * Vector4(Vector3::forward(), 0.0f)).xyz() == Vector3(2, 0, 0));

  Matrix4x4 p = Matrix4x4::Perspective(90, 1, 1, 100);
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(1, 1, -1)), Vector3(1, 1, -1)));
  EXPECT_TRUE(Near(p.MultiplyPoint3x4(Vector3(1, 1, -1)), Vector3(1, 1, p.m(2, 2) * -1 + p.m(2, 3))))
      << "no divide by w";

  struct Case { float fov, aspect, n, f; };
  // The camera looks down -z, and depth runs from -1 at the near plane to 1 at the far one, so the
  // points tested lie at -n and -f.
  for (Case c : {Case{60, 16.0f / 9.0f, 0.3f, 1000}, Case{90, 1, 1, 100}, Case{35, 0.5f, 0.01f, 50}}) {
    Matrix4x4 m = Matrix4x4::Perspective(c.fov, c.aspect, c.n, c.f);
    EXPECT_NEAR(m.MultiplyPoint(Vector3(0, 0, -c.n)).z, -1.0f, 1e-4f) << c.fov;
    EXPECT_NEAR(m.MultiplyPoint(Vector3(0, 0, -c.f)).z, 1.0f, 1e-3f) << c.fov;
    // The field of view is vertical and in degrees. With 90 degrees the view reaches tan 45 × 5 =
    // 5 up at distance 5, and the aspect widens that sideways; this corner has to land on (1, 1).
    float halfHeight = std::tan(c.fov * 0.5f * Mathf::Deg2Rad) * 5.0f;
    Vector3 corner = m.MultiplyPoint(Vector3(halfHeight * c.aspect, halfHeight, -5.0f));
    EXPECT_NEAR(corner.x, 1.0f, 1e-4f) << c.fov;
    EXPECT_NEAR(corner.y, 1.0f, 1e-4f) << c.fov;
  }

  // The near and far arguments are distances along -z, so z = -0.5 maps to -1 and z = -10 to 1.
  Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 10);
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -2, -0.5f)), Vector3(-1, -1, -1)));
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(4, 2, -10)), Vector3(1, 1, 1)));
}

TEST(Matrix4x4, InverseAndDeterminant) {
  const Matrix4x4 cases[] = {
      Matrix4x4::TRS(Vector3(1, -2, 3), Quaternion::Euler(10, 20, 30), Vector3(1, 2, 3)),
      Matrix4x4::TRS(Vector3(-5, 0, 7), Quaternion::Euler(-80, 170, 5), Vector3(0.5f, 0.5f, 4)),
      Matrix4x4::Perspective(60, 1.5f, 0.1f, 100) * Matrix4x4::TRS(Vector3(0, 1, 2), Quaternion::Euler(0, 45, 0), Vector3::one()),
  };
  for (const Matrix4x4& m : cases) {
    EXPECT_TRUE(Near(m * m.inverse(), Matrix4x4::identity()));
    EXPECT_TRUE(Near(m.inverse() * m, Matrix4x4::identity()));
  }
  // Rotation and translation leave volume alone, so only the scale counts: 1 × 2 × 3 = 6. A
  // mirrored axis makes the determinant negative, as in 2 × -3 × 4 = -24.
  EXPECT_NEAR(Matrix4x4::TRS(Vector3(4, 5, 6), Quaternion::Euler(10, 20, 30), Vector3(1, 2, 3)).determinant(), 6.0f, 1e-4f);
  EXPECT_NEAR(Matrix4x4::Scale(Vector3(2, -3, 4)).determinant(), -24.0f, 1e-5f);
  // A matrix without an inverse gives the zero matrix, not infinities, so a caller can test for
  // it.
  EXPECT_TRUE(Near(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero())) << "singular";
}

TEST(Vector, RotateTowardsTurnsAndStretchesByAtMostTheSteps) {
  // The two limits are independent: radians bounds the turn and length bounds the change in
  // magnitude.
  struct Case {
    Vector3 from, to;
    float radians, length;
    Vector3 expected;
  };
  const float q = Mathf::PI / 4;
  // In the second row 10 radians is more than the quarter turn needed, so the direction arrives,
  // while the length goes from 1 toward 3 by 0.5 and ends at 1.5. A negative angle turns away from
  // the target, and stops when it points exactly opposite.
  const Case cases[] = {
      {Vector3::forward(), Vector3::right(), q, 0, Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f))},  // half way round
      {Vector3::forward(), Vector3::right() * 3, 10, 0.5f, Vector3(1.5f, 0, 0)},  // no overshoot, length steps
      {Vector3::forward(), Vector3::right(), -q, 0, Vector3(-std::sqrt(0.5f), 0, std::sqrt(0.5f))},  // away
      {Vector3::forward(), Vector3::right(), -10, 0, Vector3::left()},  // away, no further than the opposite
      {Vector3::forward(), Vector3::back(), Mathf::PI / 2, 0, Vector3::zero()},  // opposite: some perpendicular
      {Vector3::zero(), Vector3::up() * 2, 1, 0.5f, Vector3(0, 0.5f, 0)},  // no direction: moves as a point
  };
  for (const Case& c : cases) {
    Vector3 r = Vector3::RotateTowards(c.from, c.to, c.radians, c.length);
    // A zero expectation with opposite inputs marks the row where any perpendicular will do, so
    // only the right angle and the unit length are checked.
    if (c.expected == Vector3::zero() && c.from == -c.to) {
      EXPECT_NEAR(Vector3::Dot(r, c.from), 0.0f, 1e-5f);
      EXPECT_NEAR(r.magnitude(), 1.0f, 1e-5f);
    } else {
      EXPECT_TRUE(Near(r, c.expected)) << c.radians;
    }
  }
  // The remainder is taken from the nearest multiple: 10 - 9 = 1, but 11 - 12 = -1, where fmod
  // would give 2.
  EXPECT_FLOAT_EQ(Mathf::IEEERemainder(10, 3), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::IEEERemainder(11, 3), -1.0f);  // nearest multiple, not floored
}
