// Debug drawing: the outlines land where the shapes are, and nothing is drawn or kept while off.
#include "tools/gl_fixture.h"

#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"

namespace engine::testing_tools {
namespace {

// Colours are matched by loose bounds rather than exact values. The red line drawn below, Color(1,
// 0.1, 0.1), comes to about (255, 26, 26), well inside Reddish, while the black background fails
// both matches.
bool Greenish(int r, int g, int b) { return g > 150 && r < 120 && b < 150; }
bool Reddish(int r, int g, int b) { return r > 150 && g < 110 && b < 110; }

TEST_F(ToolsGlTest, ColliderOutlineAppearsWhereTheColliderIs) {
  Camera* cam = AddCamera(Vector3(0, 0, -10));
  GameObject* box = GameObject::Create("Box");
  box->transform()->setPosition(Vector3(2.5f, 0, 0));
  box->AddComponent<BoxCollider>()->size = Vector3(1.5f, 1.5f, 1.5f);

  std::vector<uint8_t> off = Frame();
  EXPECT_EQ(Count(off, 0, 0, kSize, kSize, Greenish), 0) << "nothing is drawn while debug drawing is off";

  Debug::SetEnabled(true);
  std::vector<uint8_t> on = Frame();
  const Vector3 at = cam->WorldToScreenPoint(box->transform()->position());
  const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
  // The box sits at x = 2.5, so its point must fall in the right half. Without this the last
  // check, which wants the left half empty, would prove nothing.
  ASSERT_GT(cx, kSize / 2) << "the box sits right of the middle";
  const int near = Count(on, cx - 12, cy - 12, cx + 12, cy + 12, Greenish);
  EXPECT_GT(near, 20) << "the box's edges around its place on screen";
  EXPECT_EQ(Count(on, 0, 0, kSize / 2 - 4, kSize, Greenish), 0) << "no outline far from the box";
}

TEST_F(ToolsGlTest, RaysOfTheFrameAndOwnLinesAreDrawn) {
  AddCamera(Vector3(0, 0, -10));
  Debug::SetEnabled(true);
  // A ray cast left of the middle, a line of a component's own right of it (white).
  Physics::Raycast(Vector3(-3, -2, 0), Vector3(0, 1, 0), nullptr, 4);
  Debug::DrawLine(Vector3(3, -2, 0), Vector3(3, 2, 0), Color(1, 0.1f, 0.1f, 1));
  std::vector<uint8_t> px = Frame();
  // Grey means three nearly equal channels, with r over 90 to leave out the black background. The
  // red line fails too, as its r and g differ by far more than 20.
  auto grey = [](int r, int g, int b) { return r > 90 && std::abs(r - g) < 20 && std::abs(r - b) < 30; };
  EXPECT_GT(Count(px, 0, 0, kSize / 2, kSize, grey), 10) << "the ray that hit nothing, in grey";
  EXPECT_GT(Count(px, kSize / 2, 0, kSize, kSize, Reddish), 10) << "the component's line";
  // A one-frame line is gone the next frame; a ray is drawn only in the frame it was cast.
  std::vector<uint8_t> next = Frame();
  EXPECT_EQ(Count(next, 0, 0, kSize, kSize, grey), 0);
  EXPECT_EQ(Count(next, 0, 0, kSize, kSize, Reddish), 0);
}

TEST(Debug, LinesLastTheirDurationAndAreNotKeptWhileOff) {
  Engine eng;  // the lines are an engine's
  Debug::SetEnabled(false);
  Debug::DrawLine(Vector3(), Vector3(1, 0, 0));
  Debug::DrawRay(Vector3(), Vector3(0, 1, 0));
  EXPECT_TRUE(Debug::lines().empty());

  Debug::SetEnabled(true);
  const double now = Time::timeAsDouble();
  Debug::DrawRay(Vector3(1, 2, 3), Vector3(0, 2, 0), Color::white(), 0.5f);
  Debug::DrawLine(Vector3(), Vector3(1, 0, 0));
  ASSERT_EQ(Debug::lines().size(), 2u);
  EXPECT_EQ(Debug::lines()[0].b, Vector3(1, 4, 3)) << "a ray ends its direction away";
  Debug::Expire(now);
  ASSERT_EQ(Debug::lines().size(), 1u) << "the one-frame line goes at the end of its frame";
  Debug::Expire(now + 0.49);
  EXPECT_EQ(Debug::lines().size(), 1u);
  Debug::Expire(now + 0.5);
  EXPECT_TRUE(Debug::lines().empty());
  Debug::SetEnabled(false);
}

TEST(DebugDrawBuild, EachShapeKindHasItsOutline) {
  Engine eng;
  DebugDrawModule module;
  Debug::SetEnabled(true);
  GameObject* a = GameObject::Create("Box");
  a->AddComponent<BoxCollider>();
  std::vector<float> v;
  module.Build(nullptr, v);
  constexpr size_t kFloatsPerLine = 18;
  EXPECT_EQ(v.size(), 12 * kFloatsPerLine) << "a box: twelve edges";
  // A trigger sphere adds three circles in the trigger colour.
  GameObject* s = GameObject::Create("Sphere");
  s->AddComponent<SphereCollider>()->setIsTrigger(true);
  module.Build(nullptr, v);
  // Build replaces what the vector held instead of adding to it: 12 box edges and 3 circles of 24
  // segments make 84 lines, 1512 floats, not 216 more. The sphere's first line therefore starts at
  // float 216, and its red and green are read at 5 and 6 past that.
  ASSERT_EQ(v.size(), (12 + 3 * 24) * kFloatsPerLine);
  EXPECT_FLOAT_EQ(v[12 * kFloatsPerLine + 5], DebugDrawModule::kTriggerColor.r);
  EXPECT_FLOAT_EQ(v[12 * kFloatsPerLine + 6], DebugDrawModule::kTriggerColor.g);
  // A disabled collider is not drawn.
  s->GetComponent<SphereCollider>()->setEnabled(false);
  module.Build(nullptr, v);
  EXPECT_EQ(v.size(), 12 * kFloatsPerLine);
  Debug::SetEnabled(false);
}

}  // namespace
}  // namespace engine::testing_tools
