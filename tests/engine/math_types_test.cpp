/*
 * Pins down how the engine's geometry, colour, curve and random types behave at their edges: which
 * borders count as inside, what gets normalised or clamped, and what empty or reversed input
 * returns. Most tests build a value, change it step by step and compare it with hand-computed
 * results, so each expectation depends on the calls above it. Tables of named cases cover the ray
 * queries. The random tests share one static generator, so they seed it first, and the exact
 * numbers they expect hold only for that order of draws.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/math/animation_curve.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/color32.h"
#include "engine/math/plane.h"
#include "engine/math/random.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"

using namespace engine;

// The rectangle spans x 1 to 4 and y 2 to 6. Its low edges belong to it and its high edges do not,
// so (1, 2) is inside while (4, 3) and (2, 6) are outside.
TEST(Rect, ContainsIsHalfOpenAndTouchingDoesNotOverlap) {
  Rect r(1, 2, 3, 4);
  EXPECT_EQ(r, Rect::MinMaxRect(1, 2, 4, 6));
  EXPECT_EQ(r.center(), Vector2(2.5f, 4));
  struct Case { Vector2 p; bool inside; };
  for (Case c : {Case{{1, 2}, true}, Case{{3.9f, 5.9f}, true}, Case{{4, 3}, false}, Case{{2, 6}, false},
                 Case{{0.9f, 3}, false}}) {
    EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
  }
  EXPECT_TRUE(r.Overlaps(Rect(3.5f, 5.5f, 10, 10)));
  // This one starts at x = 4, exactly where r ends, so the two share an edge but no area.
  EXPECT_FALSE(r.Overlaps(Rect(4, 2, 1, 1)));
  EXPECT_FALSE(r.Overlaps(Rect(-5, -5, 1, 1)));
}

TEST(Bounds, GrowsAndIntersects) {
  // The constructor takes a centre and a full size; extents is half the size.
  Bounds b(Vector3::zero(), Vector3(2, 2, 2));
  EXPECT_EQ(b.extents, Vector3::one());
  b.Encapsulate(Vector3(3, 0, 0));
  EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  b.Encapsulate(Bounds(Vector3(0, 5, 0), Vector3(2, 2, 2)));
  EXPECT_EQ(b.max(), Vector3(3, 6, 1));
  // Expand adds to the full size, so each face moves out by 1: (4, 7, 2) becomes (6, 9, 4), and
  // the box now runs from (-2, -2, -2) to (4, 7, 2).
  b.Expand(2);
  EXPECT_EQ(b.size(), Vector3(6, 9, 4));
  EXPECT_TRUE(b.Contains(b.max()));
  EXPECT_FALSE(b.Contains(b.max() + Vector3(0, 0.01f, 0)));
  EXPECT_EQ(b.ClosestPoint(Vector3(10, 0, -10)), Vector3(4, 0, -2));
  // This box covers x 4 to 6 and only touches b at x = 4. Bounds count touching as intersecting,
  // unlike Rect::Overlaps.
  EXPECT_TRUE(b.Intersects(Bounds(Vector3(5, 0, 0), Vector3(2, 2, 2))));
  EXPECT_FALSE(b.Intersects(Bounds(Vector3(6, 0, 0), Vector3(2, 2, 2))));

  Bounds box(Vector3::zero(), Vector3(2, 2, 2));
  struct Case { const char* name; Ray ray; bool hit; float distance; };
  // Distances are in world units whatever the length of the direction given: the slanted ray meets
  // the box at (-1, 0, -1), 2 along x and 2 along z from its start, hence sqrt(8). A start inside
  // the box gives 0.
  const Case cases[] = {
      {"head on", Ray(Vector3(0, 0, -5), Vector3::forward()), true, 4},
      {"slanted", Ray(Vector3(-3, 0, -3), Vector3(1, 0, 1)), true, std::sqrt(8.0f)},
      {"from inside", Ray(Vector3(0.5f, 0, 0), Vector3::left()), true, 0},
      {"pointing away", Ray(Vector3(0, 0, -5), Vector3::back()), false, 0},
      {"parallel beside", Ray(Vector3(0, 2, -5), Vector3::forward()), false, 0},
      {"passes by", Ray(Vector3(0, 0, -5), Vector3(1, 0, 1)), false, 0},
  };
  for (const Case& c : cases) {
    float d = -1;
    EXPECT_EQ(box.IntersectRay(c.ray, &d), c.hit) << c.name;
    if (c.hit) {
      EXPECT_NEAR(d, c.distance, 1e-4f) << c.name;
    }
  }
}

TEST(Plane, SidesAndRaycast) {
  // The normal is passed with length 2 and stored with length 1; without that, the distances below
  // would come out doubled.
  Plane ground(Vector3(0, 2, 0), Vector3(0, 1, 0));
  EXPECT_EQ(ground.normal, Vector3::up());
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, 4, 5)), 3.0f);
  EXPECT_TRUE(ground.GetSide(Vector3(0, 1.5f, 0)));
  EXPECT_FALSE(ground.GetSide(Vector3(0, 0.5f, 0)));

  // The order of the points picks the side the normal faces: it follows the cross product of the
  // edges from the first point to the second and third.
  Plane three(Vector3(0, 1, 0), Vector3(0, 1, 1), Vector3(1, 1, 0));
  EXPECT_EQ(three.normal, Vector3::up());
  EXPECT_FLOAT_EQ(three.GetDistanceToPoint(Vector3(0, 3, 0)), 2.0f);

  struct Case { const char* name; Ray ray; bool hit; float enter; };
  const Case cases[] = {
      {"down onto it", Ray(Vector3(0, 5, 0), Vector3::down()), true, 4},
      {"slanted", Ray(Vector3(0, 3, 0), Vector3(1, -1, 0)), true, std::sqrt(8.0f)},
      {"behind", Ray(Vector3(0, 5, 0), Vector3::up()), false, -4},
      {"parallel", Ray(Vector3(0, 5, 0), Vector3::right()), false, 0},
  };
  for (const Case& c : cases) {
    // Starting from 99 shows that Raycast writes enter on a miss too: a negative distance when the
    // plane lies behind the ray, 0 when they are parallel.
    float enter = 99;
    EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit) << c.name;
    EXPECT_NEAR(enter, c.enter, 1e-4f) << c.name;
  }
  EXPECT_EQ(Ray(Vector3::zero(), Vector3(0, 0, 5)).GetPoint(2), Vector3(0, 0, 2));
}

TEST(Color, ArithmeticAndByteConversion) {
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f));
  // Alpha takes part in the arithmetic and is not clamped: 1 * 0.5 + 1 = 1.5.
  EXPECT_EQ(Color::red() * 0.5f + Color::blue(), Color(0.5f, 0, 1, 1.5f));
  EXPECT_EQ(Color::white() * Color(0.2f, 0.4f, 0.6f, 0.8f), Color(0.2f, 0.4f, 0.6f, 0.8f));
  EXPECT_EQ(Color().a, 1.0f);
  EXPECT_NEAR(Color::white().grayscale(), 1.0f, 1e-6f);

  // Channels are clamped and then rounded to nearest: 0.5 * 255 = 127.5 becomes 128, and 0.999 *
  // 255 = 254.7 becomes 255.
  EXPECT_EQ(Color32(Color(0.5f, 1.2f, -0.1f, 0.999f)), Color32(128, 255, 0, 255));
  for (int v = 0; v < 256; ++v) {
    Color32 c(static_cast<uint8_t>(v), 0, 0, 0);
    ASSERT_EQ(Color32(static_cast<Color>(c)), c) << v;
  }
}

TEST(AnimationCurve, HermiteSegmentsAndClamping) {
  AnimationCurve flat({Keyframe(0, 0), Keyframe(1, 1)});
  EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
  // With zero tangents the segment is 3t² - 2t³, so t = 0.25 gives 0.1875 - 0.03125.
  EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f) << "flat tangents ease";

  // Midpoint of a Hermite segment: (v0 + v1) / 2 + span * (out0 - in1) / 8.
  AnimationCurve sloped({Keyframe(0, 0, 0, 2), Keyframe(2, 1, -1, 0)});
  // By the formula above: (0 + 1) / 2 + 2 * (2 - (-1)) / 8 = 0.5 + 0.75.
  EXPECT_FLOAT_EQ(sloped.Evaluate(1.0f), 1.25f);

  AnimationCurve line = AnimationCurve::Linear(0, 0, 4, 8);
  struct Case { float t, want; };
  for (Case c : {Case{1, 2}, Case{3, 6}, Case{-10, 0}, Case{0, 0}, Case{4, 8}, Case{50, 8}})
    EXPECT_FLOAT_EQ(line.Evaluate(c.t), c.want) << c.t;
  EXPECT_FLOAT_EQ(AnimationCurve::EaseInOut(0, 0, 1, 1).Evaluate(0.25f), 0.15625f);

  AnimationCurve added;
  EXPECT_EQ(added.Evaluate(3), 0.0f);
  added.AddKey(2, 20);
  EXPECT_EQ(added.Evaluate(-1), 20.0f);
  // AddKey returns the index at which the key landed. Keys stay sorted by time, so this one goes
  // in front of the key at time 2.
  EXPECT_EQ(added.AddKey(0, 0), 0);
  EXPECT_EQ(added.AddKey(1, 10), 1);
  ASSERT_EQ(added.length(), 3);
  EXPECT_EQ(added[2].time, 2.0f);
  EXPECT_FLOAT_EQ(added.Evaluate(1.0f), 10.0f);
  added.AddKey(1, 15);  // same time: a step up
  // At the shared time the key added last wins, while just before it the curve still heads for the
  // older value of 10.
  EXPECT_FLOAT_EQ(added.Evaluate(1.0f), 15.0f);
  EXPECT_LT(added.Evaluate(0.999f), 10.01f);
}

TEST(Random, SameSeedSameStream) {
  auto draw = [](uint32_t seed) {
    Random::InitState(seed);
    std::vector<float> v;
    for (int i = 0; i < 16; ++i) v.push_back(Random::value());
    v.push_back(static_cast<float>(Random::Range(0, 1000)));
    v.push_back(Random::insideUnitSphere().x);
    return v;
  };
  const std::vector<float> a = draw(42);
  EXPECT_NE(draw(43), a);
  EXPECT_EQ(Random::seed(), 43u);
  EXPECT_EQ(draw(42), a);

  // Saved replays depend on these exact values on every platform.
  Random::InitState(7);
  // A braced list is evaluated left to right, so the three draws land in stream order.
  const uint32_t first[] = {Random::NextUInt(), Random::NextUInt(), Random::NextUInt()};
  Random::InitState(7);
  uint64_t mark = Random::state();
  EXPECT_EQ(Random::NextUInt(), first[0]);
  Random::setState(mark);
  EXPECT_EQ(Random::NextUInt(), first[0]);
  EXPECT_EQ(first[0], 0x4be788d7u);
  EXPECT_EQ(first[1], 0xfa6ac9dcu);
  EXPECT_EQ(first[2], 0x68ef91eau);
}

TEST(Random, RangeRules) {
  Random::InitState(1);
  std::set<int> seen;
  for (int i = 0; i < 4000; ++i) {
    int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u) << "every value below the upper end turns up";
  EXPECT_EQ(Random::Range(5, 5), 5);
  // Reversed integer bounds return the first one instead of failing.
  EXPECT_EQ(Random::Range(5, 2), 5);
  // The width of this range, 2^32 - 1, does not fit in an int.
  int wide = Random::Range(INT_MIN, INT_MAX);
  EXPECT_LT(wide, INT_MAX);

  for (int i = 0; i < 2000; ++i) {
    // The float overload may return its upper bound, unlike the integer one.
    float f = Random::Range(-0.1f, 0.3f);
    ASSERT_GE(f, -0.1f);
    ASSERT_LE(f, 0.3f);
    float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
    ASSERT_LE(Random::insideUnitCircle().sqrMagnitude(), 1.0f);
    ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-5f);
    Quaternion q = Random::rotation();
    ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
  }
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}
