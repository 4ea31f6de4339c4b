#pragma once
// TouchWalkControl: walks a CharacterController capsule to the ground point under a held finger,
// jumps from an on-screen button, and reads two fingers as a twist (turning the view pivot) or a
// pinch (zooming the LineOfSightZoomCamera). The first fraction of a second of each touch
// sequence decides what the fingers mean; that holds until every finger is lifted.
#include <array>

#include "control/line_of_sight_zoom_camera.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/input/touch.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics/character_controller.h"
#include "engine/render/camera.h"
#include "engine/render/screen_image.h"

namespace game {

enum class TouchWalkState {
  WaitFirstTouch = 0,   // no finger tracked
  WaitSecondTouch = 1,  // one finger down: a walk, or a second finger joins
  Walking = 2,
  WaitGesture = 3,      // two fingers down: waiting for a twist or a pinch
  Zooming = 4,
  Rotating = 5,
  WaitNoFingers = 6,    // over or lost: nothing until every finger is lifted
};

class TouchWalkControl : public engine::ScriptComponent {
  ENGINE_TYPE(TouchWalkControl, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<TouchWalkControl>& t);
  TouchWalkControl();

  // Settings
  engine::Ref<engine::GameObject> cameraObject;  // carries a Camera and a LineOfSightZoomCamera
  engine::Ref<engine::Transform> viewPivot;      // turned about world up by the twist
  engine::Ref<engine::ScreenImage> jumpButton;
  float walkSpeed = 0;             // units per second
  float jumpImpulse = 0;           // units per second, upward
  float airControl = 0.25f;        // factor on walking in the air
  float minMoveDistance = 1.0f;    // a new target must be farther than this from the character
  float holdDelay = 0.25f;         // seconds a single finger stays down before it walks
  bool zoomEnabled = false;
  float zoomThreshold = 0;         // pixels of distance change before a pinch counts
  float zoomRate = 0;              // zoom units per pixel of change per second
  bool rotateEnabled = false;
  float rotateThreshold = 1.0f;    // degrees the pair must turn before a twist counts

  // State
  engine::Ref<LineOfSightZoomCamera> zoomRig;
  engine::Ref<engine::Camera> viewCamera;
  engine::Ref<engine::Transform> body;
  engine::Ref<engine::CharacterController> mover;
  std::array<int, 2> fingerIds{-1, -1};
  std::array<engine::Vector2, 2> fingerStartPositions{};
  std::array<int, 2> fingerStartFrames{0, 0};
  engine::Vector3 walkTarget{0, 0, 0};
  bool walking = false;
  float targetYaw = 0;    // degrees, 0..360
  float yawVelocity = 0;
  engine::Vector3 airVelocity{0, 0, 0};
  TouchWalkState state = TouchWalkState::WaitFirstTouch;
  float firstTouchTime = 0;

  void Start() override;
  void Update() override;
  void LateUpdate() override;  // the view pivot's yaw, after the frame's updates

  void ResetTouchState();
  void StopControl();
  void TurnToMotion();
  void GestureCamera(const engine::Touch& first, const engine::Touch& second);
  void WalkStep();
};

}  // namespace game
