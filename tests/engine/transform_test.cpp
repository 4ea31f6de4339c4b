/*
 * Follows one parent and child through reparenting, rotation and detaching, checking that world
 * and local coordinates stay consistent; the steps build on each other's poses, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/transform.h"

using namespace engine;

TEST(Transform, HierarchyRoundTripsAndKeepsTheWorldPoseWhenReparented) {
  Engine eng;
  Transform* parent = GameObject::Create("parent")->transform();
  Transform* child = GameObject::Create("child")->transform();
  parent->setPosition(Vector3(1, 2, 3));
  parent->setRotation(Quaternion::Euler(0, 90, 0));
  parent->setLocalScale(Vector3(2, 2, 2));
  child->setPosition(Vector3(5, 0, 0));
  child->setParent(parent);
  EXPECT_TRUE(child->position() == Vector3(5, 0, 0));
  // The offset (4, -2, -3) undone by +90 about y and a scale of 2.
  EXPECT_TRUE(child->localPosition() == Vector3(1.5f, -1, 2));
  const Vector3 points[] = {{0, 0, 0}, {1, -2, 3.5f}, {-7, 0.25f, 9}};
  for (const Vector3& p : points) {
    EXPECT_TRUE(child->InverseTransformPoint(child->TransformPoint(p)) == p);
    EXPECT_TRUE(child->InverseTransformDirection(child->TransformDirection(p)) == p);
  }
  EXPECT_TRUE(parent->forward() == Vector3(1, 0, 0));
  EXPECT_TRUE((parent->localToWorldMatrix() * parent->worldToLocalMatrix()).MultiplyPoint(Vector3(3, 4, 5)) == Vector3(3, 4, 5));
  // This cancels the parent's 90 degrees, leaving offset and scale: (1, 2, 3) + 2 * (1.5, -1, 2) =
  // (4, 0, 7).
  parent->Rotate(Vector3(0, -90, 0));
  EXPECT_TRUE(child->position() == Vector3(4, 0, 7));
  // The target differs from the child's position in z alone, so forward must be +z.
  child->LookAt(Vector3(4, 0, 20));
  EXPECT_TRUE(child->forward() == Vector3(0, 0, 1));
  EXPECT_EQ(parent->Find("child"), child);
  // Detaching keeps the world position, as attaching did.
  parent->DetachChildren();
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_TRUE(child->position() == Vector3(4, 0, 7));
}
