#pragma once
// ControlModeSwitch: the sticks scene's choice of controller. An on-screen button (or the switch
// key) goes from a first-person view with the strafe controller to a third-person view with the
// pivot-relative controller, to a side view with the side-stick controller, and round again.
#include "control/camera_helpers.h"
#include "control/stick_controls.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/vector3.h"

namespace game {

enum class ControlMode { FirstPerson = 0, ThirdPerson = 1, SideView = 2 };

class ControlModeSwitch : public engine::ScriptComponent {
  ENGINE_TYPE(ControlModeSwitch, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ControlModeSwitch>& t);

  // Settings
  engine::Ref<StrafeStickControl> strafe;
  engine::Ref<PivotRelativeControl> pivotRelative;
  engine::Ref<SideStickControl> side;
  engine::Ref<PositionLink> rigLink;             // the camera rig following the character
  engine::Ref<engine::Transform> viewCamera;     // under the look pivot
  engine::Ref<engine::GameObject> sideCamera;    // on for the side view only
  engine::Vector3 thirdPersonOffset{0, 1.5f, -5};  // camera under the pivot, units
  float thirdPersonPitch = 12;                   // degrees down
  int switchKey = engine::KeyCode::Tab;

  // State
  ControlMode mode = ControlMode::FirstPerson;

  void Start() override;
  void Update() override;
  void OnGui() override;

  void Next();
  void Apply();
};

}  // namespace game
