// Camera matrices and conversions between screen, viewport and world; no GL needed.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen_image.h"

namespace engine {
namespace {

class CameraMath : public testing::Test {
 protected:
  void SetUp() override {
    Screen::SetResolution(800, 600);
    GameObject* go = GameObject::Create("Camera");
    go->tag = "MainCamera";
    go->transform()->setPosition(Vector3(1, 2, -10));
    cam_ = go->AddComponent<Camera>();
  }
  Engine eng_;
  Camera* cam_ = nullptr;
};

TEST_F(CameraMath, ViewLooksDownMinusZAndKeepsHandedness) {
  Matrix4x4 v = cam_->worldToCameraMatrix();
  EXPECT_EQ(v.MultiplyPoint3x4(Vector3(1, 2, -5)), Vector3(0, 0, -5));  // 5 in front
  EXPECT_EQ(v.MultiplyPoint3x4(Vector3(2, 3, -10)), Vector3(1, 1, 0));  // right and up stay
  cam_->transform()->setRotation(Quaternion::Euler(0, 90, 0));          // now facing +x
  EXPECT_EQ(cam_->worldToCameraMatrix().MultiplyPoint3x4(Vector3(4, 2, -10)), Vector3(0, 0, -3));
}

TEST_F(CameraMath, ScreenViewportAndWorldRoundTrip) {
  EXPECT_EQ(Camera::main(), cam_);
  struct Case {
    bool ortho;
    Vector3 world;
  };
  const Case cases[] = {{false, {1, 2, 0}}, {false, {3, -1, 20}}, {true, {2, 4, 5}}, {true, {-2, 0, 50}}};
  for (const Case& c : cases) {
    cam_->orthographic = c.ortho;
    Vector3 s = cam_->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.z, c.world.z + 10, 1e-3);
    Vector3 back = cam_->ScreenToWorldPoint(s);
    EXPECT_NEAR((back - c.world).magnitude(), 0, 1e-3) << c.ortho << " " << c.world.x;
    Ray ray = cam_->ScreenPointToRay(s);
    Vector3 toPoint = (c.world - ray.origin).normalized();
    EXPECT_NEAR(Vector3::Dot(toPoint, ray.direction), 1, 1e-4);
  }
  cam_->orthographic = false;
  Vector3 centre = cam_->WorldToScreenPoint(Vector3(1, 2, 0));
  EXPECT_NEAR(centre.x, 400, 1e-2);
  EXPECT_NEAR(centre.y, 300, 1e-2);
  // 60 degrees of vertical view: the top edge at distance d is d * tan(30) above the axis.
  Vector3 top = cam_->ViewportToWorldPoint(Vector3(0.5f, 1, 10));
  EXPECT_NEAR(top.y, 2 + 10 * std::tan(Mathf::Deg2Rad * 30), 1e-3);
}

TEST_F(CameraMath, ProjectionCanBeOverriddenAndReset) {
  Matrix4x4 p = Matrix4x4::Ortho(-1, 1, -1, 1, 0, 10);
  cam_->setProjectionMatrix(p);
  EXPECT_EQ(cam_->projectionMatrix().e[0], p.e[0]);
  cam_->ResetProjectionMatrix();
  EXPECT_NEAR(cam_->projectionMatrix().m(1, 1), 1 / std::tan(Mathf::Deg2Rad * 30), 1e-4);
}

TEST_F(CameraMath, ASetAspectShapesTheProjectionUntilResetToFollowTheTarget) {
  const float f = 1 / std::tan(Mathf::Deg2Rad * 30);
  EXPECT_FLOAT_EQ(cam_->aspect(), 800.0f / 600);  // the screen's
  cam_->setAspect(2);
  EXPECT_FLOAT_EQ(cam_->projectionMatrix().m(0, 0), f / 2);
  cam_->orthographic = true;  // half a width of size x aspect
  EXPECT_FLOAT_EQ(cam_->projectionMatrix().m(0, 0), 1 / (cam_->orthographicSize * 2));
  cam_->orthographic = false;
  // A new target leaves a set aspect alone; reset, the camera follows its target again.
  cam_->targetTexture = std::make_shared<RenderTexture>(300, 100, 0);
  EXPECT_FLOAT_EQ(cam_->aspect(), 2);
  cam_->ResetAspect();
  EXPECT_FLOAT_EQ(cam_->aspect(), 3);
  EXPECT_FLOAT_EQ(cam_->projectionMatrix().m(0, 0), f / 3);
  cam_->setAspect(0);  // no picture at that shape: the target's again
  EXPECT_FLOAT_EQ(cam_->aspect(), 3);

  // Through the type table, as a scene or a script sets it. A copy keeps a set aspect and
  // otherwise follows its own target.
  const FieldDesc* field = Camera::StaticType().FindField("aspect");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->read(cam_), Value(3.0f));
  Camera* follows = Object::Instantiate(cam_);
  follows->targetTexture = std::make_shared<RenderTexture>(100, 100, 0);
  EXPECT_FLOAT_EQ(follows->aspect(), 1);
  ASSERT_TRUE(field->write(cam_, Value(0.5)));
  EXPECT_FLOAT_EQ(cam_->aspect(), 0.5f);
  Camera* keeps = Object::Instantiate(cam_);
  keeps->targetTexture = follows->targetTexture;
  EXPECT_FLOAT_EQ(keeps->aspect(), 0.5f);
}

TEST(ScreenImage, HitTestUsesPositionAndInset) {
  Engine eng;
  Screen::SetResolution(200, 100);
  GameObject* go = GameObject::Create("Image");
  go->transform()->setPosition(Vector3(0.5f, 0.5f, 0));
  auto* img = go->AddComponent<ScreenImage>();
  img->pixelInset = Rect(-10, -5, 20, 10);
  EXPECT_EQ(img->GetScreenRect(), Rect(90, 45, 20, 10));
  EXPECT_TRUE(img->HitTest(Vector3(95, 50, 0)));
  EXPECT_FALSE(img->HitTest(Vector3(111, 50, 0)));
  img->setEnabled(false);
  EXPECT_FALSE(img->HitTest(Vector3(95, 50, 0)));
}

TEST(ParticleSystem, RateBurstsLifetimeAndChildren) {
  Engine eng;
  GameObject* root = GameObject::Create("Fx");
  auto* ps = root->AddComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying());  // played on awake
  ps->Stop();
  ps->emissionRate = 10;
  ps->bursts = {Vector2(0, 5), Vector2(0.45f, 3)};
  ps->startLifetime = 0.35f;
  ps->duration = 1;
  GameObject* child = GameObject::Create("Sparks");
  child->transform()->SetParent(root->transform(), false);
  auto* sparks = child->AddComponent<ParticleSystem>();
  sparks->Stop();
  ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 0);  // not playing
  ps->Play();
  EXPECT_TRUE(sparks->isPlaying());
  ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 5 + 1);  // the burst at 0 and one from the rate
  for (int i = 0; i < 4; ++i) ps->Simulate(0.1f);
  // t = 0.5: the first burst and the first rate particle have died (lifetime 0.35), four from
  // the rate live on, and the second burst came.
  EXPECT_EQ(ps->particleCount(), 4 + 3);
  ps->Stop();
  ps->Emit(4);
  EXPECT_EQ(ps->particleCount(), 11);
  ps->maxParticles = 13;
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 13);
  for (int i = 0; i < 4; ++i) ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace
}  // namespace engine
