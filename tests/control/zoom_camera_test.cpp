#include <gtest/gtest.h>

#include "control/line_of_sight_zoom_camera.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "support/frame_driver.h"

using namespace engine;
using game::LineOfSightZoomCamera;
using testing_support::FrameDriver;

namespace {
// A pivot at the origin looking along +z, the camera resting 10 behind it, the sight origin 2
// ahead of the pivot: the wanted place at zoom z is (0, 0, z - 10).
struct ZoomCameraTest : ::testing::Test {
  void SetUp() override {
    Log::SetEcho(false);
    pivot = GameObject::Create("Pivot")->transform();
    target = GameObject::Create("Target")->transform();
    target->setPosition(Vector3(0, 0, 2));
    rig = GameObject::Create("Camera")->transform();
    rig->SetParent(pivot, false);
    rig->setLocalPosition(Vector3(0, 0, -10));
    cam = rig->gameObject()->AddComponent<LineOfSightZoomCamera>();
    cam->sightOrigin = target;
  }
  void TearDown() override { Log::SetEcho(true); }
  float Z() const { return rig->localPosition().z; }
  GameObject* Wall(float z, int layer = 0) {
    auto* go = GameObject::Create("Wall");
    go->AddComponent<BoxCollider>()->size = Vector3(10, 10, 0.5f);
    go->transform()->setPosition(Vector3(0, 0, z));
    go->layer = layer;
    return go;
  }
  Engine eng;
  FrameDriver drive{eng};
  Transform *pivot = nullptr, *target = nullptr, *rig = nullptr;
  LineOfSightZoomCamera* cam = nullptr;
};
}  // namespace

TEST_F(ZoomCameraTest, ZoomIsClampedForwardAtOnceAndBackSmoothly) {
  drive.Frame();
  cam->zoom = 7;
  drive.Frame();
  EXPECT_FLOAT_EQ(cam->zoom, 5);
  EXPECT_NEAR(Z(), -5, 1e-4f);
  cam->zoom = 3;
  drive.Frame();
  EXPECT_GT(Z(), -5.1f) << "backward moves ease";
  EXPECT_LT(Z(), -5.0f);
  drive.Frames(300);
  EXPECT_NEAR(Z(), -7, 0.01f);
  cam->zoom = -9;
  drive.Frames(300);
  EXPECT_FLOAT_EQ(cam->zoom, -5);
  EXPECT_NEAR(Z(), -15, 0.01f);
}

TEST_F(ZoomCameraTest, ABlockedSightPullsTheCameraPastTheWallAtOnceAndClearsSmoothly) {
  GameObject* wall = Wall(-8);
  drive.Frame();
  // The line from the target hits the wall's near face at z -7.75; one unit past it toward the
  // target is -6.75, 3.25 forward of the resting place.
  EXPECT_NEAR(cam->goalZoom, 3.25f, 0.01f);
  EXPECT_NEAR(Z(), -6.75f, 0.01f);
  Object::Destroy(wall);
  drive.Frames(2);
  EXPECT_GT(Z(), -10) << "back out with smoothing, not at once";
  EXPECT_LT(Z(), -6.75f);
  drive.Frames(300);
  EXPECT_NEAR(Z(), -10, 0.01f);
}

TEST_F(ZoomCameraTest, LayersTwoAndEightNeverBlock) {
  for (int layer : {2, 8}) {
    GameObject* wall = Wall(-8, layer);
    drive.Frames(2);
    EXPECT_NEAR(Z(), -10, 1e-3f) << "layer " << layer;
    Object::DestroyImmediate(wall);
  }
  Wall(-8, 9);
  drive.Frame();
  EXPECT_NEAR(Z(), -6.75f, 0.01f);
}
