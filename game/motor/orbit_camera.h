#pragma once
// OrbitCamera: circles its target at a fixed distance, turned by the mouse, its pitch held
// between two limits.
#include "engine/core/script_component.h"
#include "engine/core/transform.h"

namespace game {

class OrbitCamera : public engine::ScriptComponent {
  ENGINE_TYPE(OrbitCamera, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<OrbitCamera>& t);

  // ---- settings ----
  engine::Ref<engine::Transform> target;  // what is circled; none: the camera stays put
  float distance = 10;    // from the target (units)
  float yawSpeed = 250;   // yaw per unit of mouse X, times 0.02 (degrees)
  float pitchSpeed = 120; // pitch per unit of mouse Y, times 0.02 (degrees)
  int minPitch = -20;     // lowest pitch (degrees)
  int maxPitch = 80;      // highest pitch (degrees)

  // ---- state ----
  float yaw = 0;    // degrees
  float pitch = 0;  // degrees

  void Start() override;
  void LateUpdate() override;

  static float ClampAngleDegrees(float angle, float min, float max);
};

}  // namespace game
