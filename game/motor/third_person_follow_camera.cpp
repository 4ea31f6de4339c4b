/*
 * Each frame eases a camera's yaw and height toward the character, places it at a fixed horizontal
 * distance and then aims it. Awake finds the camera, measures the collider and makes a cut to the
 * starting view. Follow does the per-frame work and hands over to AimAt once the position is set,
 * because the aim is computed from it. CutTo reuses Follow with very short smoothing times, so
 * both ways share the same easing speeds and snap flag.
 */
#include "motor/third_person_follow_camera.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "literals.h"

namespace game {

using namespace engine;

void ThirdPersonFollowCamera::Describe(TypeInfo<ThirdPersonFollowCamera>& t) {
  t.summary("Sits on the walking character and, after each frame's movement, places a camera behind and above it: the yaw follows the character's with a smoothed lag, the height is smoothed and ignores small jump arcs, a held button snaps the view behind the character, and the camera looks at the character's centre, tilting further down when that centre would show too low on screen.");
  using C = ThirdPersonFollowCamera;
  t.field("cameraTransform", &C::cameraTransform).doc("camera moved; unset: the main camera's");
  t.field("distance", &C::distance).doc("behind the target centre, horizontally (units)");
  t.field("height", &C::height).doc("above the target centre (units)");
  t.field("turnSmoothTime", &C::turnSmoothTime).doc("smoothing time of the yaw follow (s)");
  t.field("turnMaxSpeed", &C::turnMaxSpeed).doc("top yaw speed while following (degrees/s)");
  t.field("heightSmoothTime", &C::heightSmoothTime).doc("smoothing time of the height (s)");
  t.field("snapSmoothTime", &C::snapSmoothTime).doc("smoothing time of the yaw while snapping (s)");
  t.field("snapMaxSpeed", &C::snapMaxSpeed).doc("top yaw speed while snapping (degrees/s)");
  t.field("headViewportLimit", &C::headViewportLimit).doc("viewport height (0..1) above which the centre may not show");
  t.field("cameraLockDelay", &C::cameraLockDelay).doc("the yaw keeps still this long after input starts or stops (s)");
  t.state("target", &C::target).doc("the character followed; none: this object");
  t.state("controller", &C::controller).doc("the character's controller, for its speed and jumps");
  t.state("headOffset", &C::headOffset).doc("target position to the top of its collider");
  t.state("centerOffset", &C::centerOffset).doc("target position to its collider's centre");
  t.state("heightVelocity", &C::heightVelocity).doc("the height easing's speed");
  t.state("angleVelocity", &C::angleVelocity).doc("the yaw easing's speed");
  t.state("snapping", &C::snapping).doc("the camera is swinging behind the character");
  t.state("targetHeight", &C::targetHeight).doc("height the camera eases to");
  t.method("CutTo", &C::CutTo);
}
ENGINE_REGISTER_TYPE(ThirdPersonFollowCamera)

void ThirdPersonFollowCamera::Awake() {
  if (!cameraTransform) {
    if (Camera* main = Camera::main()) cameraTransform = main->transform();
  }
  if (!cameraTransform) {
    Debug::Log(literals::noCameraWarning, gameObject());
    // With no camera to move, the component switches itself off and leaves target unset, so
    // LateUpdate must not run on it.
    setEnabled(false);
    return;
  }
  target = transform();
  controller = GetComponent<ThirdPersonAnimatedController>();
  if (controller) {
    Ref<Collider> body = GetComponent<Collider>();
    // Measured once, in world space: a collider that changes size later keeps the offsets taken
    // here.
    Bounds b = body->bounds();
    Vector3 at = target->position();
    centerOffset = b.center - at;
    headOffset = centerOffset;
    headOffset.y = b.max().y - at.y;
  } else {
    Debug::Log(literals::noControllerWarning, gameObject());
  }
  CutTo();
}

void ThirdPersonFollowCamera::LateUpdate() { Follow(); }

float ThirdPersonFollowCamera::AngleBetweenYaws(float a, float b) {
  return Mathf::Abs(Mathf::Repeat(b, 360) - Mathf::Repeat(a, 360));
}

void ThirdPersonFollowCamera::Follow() {
  // Without the controller there is no jump or input state to follow, and the camera stays where
  // it is.
  if (!controller) return;
  const float dt = Time::deltaTime();
  Transform* cam = cameraTransform.get();
  Vector3 targetCenter = target->position() + centerOffset;
  Vector3 targetHead = target->position() + headOffset;

  float characterYaw = target->eulerAngles().y;
  float currentAngle = cam->eulerAngles().y;
  float targetAngle = characterYaw;

  // The flag outlasts the button, so a short press is enough to finish the swing.
  if (Input::GetButton(literals::snapButtonName)) snapping = true;
  if (snapping) {
    if (AngleBetweenYaws(currentAngle, characterYaw) < 3) snapping = false;
    // Delta time comes before the top speed in this call. Both are floats, so swapping them would
    // compile unnoticed.
    currentAngle = Mathf::SmoothDampAngle(currentAngle, targetAngle, angleVelocity, snapSmoothTime, dt, snapMaxSpeed);
  } else {
    // Aiming at its own current yaw keeps the camera still just after input starts or stops, while
    // the character is still turning.
    if (controller->GetCameraLockTimer() < cameraLockDelay) targetAngle = currentAngle;
    // Lets the character walk toward the camera without the view swinging round: with the camera
    // at yaw 0 and the character at 180, the goal becomes 360, which is where the camera already
    // is. A swing would also turn the camera-relative steering under the player's hand.
    if (AngleBetweenYaws(currentAngle, targetAngle) > 160 && controller->IsMovingBackward()) targetAngle += 180;
    currentAngle = Mathf::SmoothDampAngle(currentAngle, targetAngle, angleVelocity, turnSmoothTime, dt, turnMaxSpeed);
  }

  float newHeight = targetCenter.y + height;
  if (controller->IsJumping()) {
    // During a jump the goal stays put unless the character drops below it or rises more than 5
    // units above it. From a goal of 3, a jump lifting the height to 3.5 changes nothing, while a
    // fall to 2.5 is followed.
    if (newHeight < targetHeight || newHeight - targetHeight > 5) targetHeight = newHeight;
  } else {
    targetHeight = newHeight;
  }
  float currentHeight = Mathf::SmoothDamp(cam->position().y, targetHeight, heightVelocity, heightSmoothTime, dt);

  Vector3 position = targetCenter + Quaternion::Euler(0, currentAngle, 0) * Vector3::back() * distance;
  // Replaces the height from the line above, so the eased height counts while the horizontal
  // distance stays exact.
  position.y = currentHeight;
  cam->setPosition(position);
  AimAt(targetCenter, targetHead);
}

void ThirdPersonFollowCamera::AimAt(const Vector3& centerPos, const Vector3& /*headPos*/) {
  Transform* cam = cameraTransform.get();
  Vector3 offset = centerPos - cam->position();
  Quaternion yawRotation = Quaternion::LookRotation(Vector3(offset.x, 0, offset.z));
  // The base pitch comes from the distance and height settings, not from the eased height, so
  // height lag shifts the character on screen instead of tilting the view.
  Vector3 relativeOffset = Vector3::forward() * distance + Vector3::down() * height;
  cam->setRotation(yawRotation * Quaternion::LookRotation(relativeOffset));

  Ref<Camera> view = cam->GetComponent<Camera>();
  // The rays depend on the rotation just set, so they can't be taken any earlier.
  Ray centerRay = view->ViewportPointToRay({0.5f, 0.5f, 1});
  Ray topRay = view->ViewportPointToRay({0.5f, headViewportLimit, 1});
  Vector3 centerRayPos = centerRay.GetPoint(distance);
  Vector3 topRayPos = topRay.GetPoint(distance);
  float centerToTopAngle = Vector3::Angle(centerRay.direction, topRay.direction);
  float span = centerRayPos.y - topRayPos.y;
  // With the limit at the centre line both rays meet the same height: no angle per unit height.
  if (Mathf::Abs(span) < 1e-6f) return;
  // With the limit above the middle, span is negative. For 10 degrees over a span of -2 this is -5
  // degrees per unit; a centre 3 units above the middle ray gives 15, and the 5 beyond the limit
  // are the correction applied below. A centre within the limit keeps the base aim.
  float heightToAngle = centerToTopAngle / span;
  float extraLookAngle = heightToAngle * (centerRayPos.y - centerPos.y);
  if (extraLookAngle < centerToTopAngle) return;
  cam->setRotation(cam->rotation() * Quaternion::Euler(-(extraLookAngle - centerToTopAngle), 0, 0));
}

void ThirdPersonFollowCamera::CutTo() {
  // Follow reads these settings from the fields, so they are swapped for the cut and must be put
  // back on every way out of this method.
  float savedHeightSmooth = heightSmoothTime, savedSnapMax = snapMaxSpeed, savedSnapSmooth = snapSmoothTime;
  snapMaxSpeed = 10000;
  snapSmoothTime = 0.001f;
  heightSmoothTime = 0.001f;
  snapping = true;
  // One smoothed step turns at most snapMaxSpeed × snapSmoothTime = 10 degrees, so a single step
  // is no cut: step until the snap is done (within 3 degrees), half a turn taking 18 steps.
  for (int i = 0; i < 40 && snapping; ++i) Follow();
  // Cleared by hand because the loop can end with the flag still set: without a controller, Follow
  // returns before it reaches the flag, and the count of 40 is what stops the loop.
  snapping = false;
  heightSmoothTime = savedHeightSmooth;
  snapMaxSpeed = savedSnapMax;
  snapSmoothTime = savedSnapSmooth;
}

}  // namespace game
