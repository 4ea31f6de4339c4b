#pragma once
// Small helpers for cameras, pivots and props: following a transform, easing after it in x and
// y, limiting a rotation about one axis, rolling a ball by the tilt, and an oblique near plane.
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace game {

// Keeps its object at the target's position, and facing its way when asked.
class PositionLink : public engine::ScriptComponent {
  ENGINE_TYPE(PositionLink, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<PositionLink>& t);
  engine::Ref<engine::Transform> target;
  bool copyFacing = false;  // also copy the target's forward direction
  engine::Ref<engine::Transform> own;

  void Start() override;
  void LateUpdate() override;  // after the target has moved this frame
};

// Eases its object's x and y toward the target's with a critically damped spring; z stays.
class PlanarSmoothFollow : public engine::ScriptComponent {
  ENGINE_TYPE(PlanarSmoothFollow, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<PlanarSmoothFollow>& t);
  engine::Ref<engine::Transform> target;
  float smoothTime = 0.3f;  // seconds
  engine::Ref<engine::Transform> own;
  engine::Vector2 followVelocity{0, 0};

  void Start() override;
  void LateUpdate() override;  // after the target has moved this frame
};

enum class RotationAxis { X = 0, Y = 1, Z = 2 };

// Keeps the local rotation about one axis between two angles, relative to the angle at start;
// outside the range it snaps to the nearer limit.
class RotationLimit : public engine::ScriptComponent {
  ENGINE_TYPE(RotationLimit, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<RotationLimit>& t);
  RotationAxis axis = RotationAxis::X;
  float lowAngle = 0;   // degrees
  float highAngle = 0;  // degrees
  engine::Ref<engine::Transform> own;
  engine::Vector3 axisVector{0, 0, 0};
  engine::Quaternion lowRotation;
  engine::Quaternion highRotation;
  float span = 0;  // degrees

  void Start() override;
  void LateUpdate() override;  // after whatever turned the object this frame
};

// Pushes its rigid body by the device tilt and spins the object as if it rolled the way it moved.
class TiltRollBody : public engine::ScriptComponent {
  ENGINE_TYPE(TiltRollBody, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<TiltRollBody>& t);
  float forceScale = 0;  // force per unit of tilt per second
  engine::Vector3 tiltForce{0, 0, 0};
  float rollCircumference = 0;
  engine::Vector3 prevPosition{0, 0, 0};

  void Start() override;
  void Update() override;      // the force
  void LateUpdate() override;  // the spin, after the body has moved
};

// Makes its camera's near plane the horizontal world plane through clipPlane's position, so the
// camera sees only what lies below it: a cut-away view.
class ObliqueClipCamera : public engine::ScriptComponent {
  ENGINE_TYPE(ObliqueClipCamera, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ObliqueClipCamera>& t);
  engine::Ref<engine::Transform> clipPlane;

  void LateUpdate() override;  // late in the frame, before the camera renders
};

}  // namespace game
