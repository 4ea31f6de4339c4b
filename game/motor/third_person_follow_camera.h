#pragma once
// ThirdPersonFollowCamera: sits on the walking character and, after each frame's movement,
// places a camera behind and above it: the yaw follows the character's with a smoothed lag, the
// height is smoothed and ignores small jump arcs, a held button snaps the view behind the
// character, and the camera looks at the character's centre, tilting further down when that
// centre would show too low on screen.
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "motor/third_person_animated_controller.h"

namespace game {

class ThirdPersonFollowCamera : public engine::ScriptComponent {
  ENGINE_TYPE(ThirdPersonFollowCamera, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ThirdPersonFollowCamera>& t);

  // ---- settings ----
  engine::Ref<engine::Transform> cameraTransform;  // camera moved; unset: the main camera's
  float distance = 7.0f;          // behind the target centre, horizontally (units)
  float height = 3.0f;            // above the target centre (units)
  float turnSmoothTime = 0.3f;    // smoothing time of the yaw follow (s)
  float turnMaxSpeed = 15;        // top yaw speed while following (degrees/s)
  float heightSmoothTime = 0.3f;  // smoothing time of the height (s)
  float snapSmoothTime = 0.2f;    // smoothing time of the yaw while snapping (s)
  float snapMaxSpeed = 720;       // top yaw speed while snapping (degrees/s)
  float headViewportLimit = 0.75f;  // viewport height (0..1) above which the centre may not show
  float cameraLockDelay = 0.2f;   // the yaw keeps still this long after input starts or stops (s)

  // ---- state ----
  engine::Ref<engine::Transform> target;
  engine::Ref<ThirdPersonAnimatedController> controller;
  engine::Vector3 headOffset = engine::Vector3::zero();    // target position to the top of its collider
  engine::Vector3 centerOffset = engine::Vector3::zero();  // target position to its collider's centre
  float heightVelocity = 0;
  float angleVelocity = 0;
  bool snapping = false;
  float targetHeight = 100000;

  void Awake() override;
  void LateUpdate() override;

  void Follow();
  void CutTo();
  engine::Vector3 GetCenterOffset() const { return centerOffset; }
  static float AngleBetweenYaws(float a, float b);

 private:
  void AimAt(const engine::Vector3& centerPos, const engine::Vector3& headPos);
};

}  // namespace game
