// The small camera scripts. They run in LateUpdate, after characters have moved in Update and
// their animation has been evaluated, so the view never lags a frame behind what it follows.
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "literals.h"
#include "motor/follow_camera.h"
#include "motor/look_at_camera.h"
#include "motor/mouse_look_rotator.h"
#include "motor/orbit_camera.h"

namespace game {

using namespace engine;

namespace {
// Without a Rigidbody on the object this does nothing. With one, physics stops turning the body,
// so the rotation these scripts set is not disturbed by collisions or torque.
void FreezeRotation(const Component* c) {
  if (auto* body = c->GetComponent<Rigidbody>()) body->freezeRotation = true;
}
}  // namespace

void OrbitCamera::Describe(TypeInfo<OrbitCamera>& t) {
  t.summary("Circles its target at a fixed distance, turned by the mouse, its pitch held between two limits.");
  t.field("target", &OrbitCamera::target).doc("what is circled; none: the camera stays put");
  t.field("distance", &OrbitCamera::distance).doc("from the target (units)");
  t.field("yawSpeed", &OrbitCamera::yawSpeed).doc("yaw per unit of mouse X, times 0.02 (degrees)");
  t.field("pitchSpeed", &OrbitCamera::pitchSpeed).doc("pitch per unit of mouse Y, times 0.02 (degrees)");
  t.field("minPitch", &OrbitCamera::minPitch).doc("lowest pitch (degrees)");
  t.field("maxPitch", &OrbitCamera::maxPitch).doc("highest pitch (degrees)");
  t.state("yaw", &OrbitCamera::yaw).doc("degrees");
  t.state("pitch", &OrbitCamera::pitch).doc("degrees");
}
ENGINE_REGISTER_TYPE(OrbitCamera)

void OrbitCamera::Start() {
  // Yaw continues from the heading the object already has, so the first LateUpdate does not snap
  // it to some other heading.
  Vector3 e = transform()->eulerAngles();
  yaw = e.y;
  pitch = e.x;
  FreezeRotation(this);
}

// Wraps by one turn at most, then clamps. With limits -20 and 80, 365 becomes 5 and passes, while
// 725 becomes 365 and ends at 80. It expects min <= max. LateUpdate stores the clamped pitch back,
// so one frame's mouse movement is all that can carry it past a limit.
float OrbitCamera::ClampAngleDegrees(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return Mathf::Clamp(angle, min, max);
}

void OrbitCamera::LateUpdate() {
  if (!target) return;
  // There is no deltaTime factor: the turn depends on the axis value alone. One unit of mouse X at
  // yawSpeed 250 gives 250 * 0.02 = 5 degrees.
  yaw += Input::GetAxis(literals::mouseXAxisName) * yawSpeed * 0.02f;
  // Subtracted, so a positive mouse Y lowers the pitch.
  pitch -= Input::GetAxis(literals::mouseYAxisName) * pitchSpeed * 0.02f;
  pitch = ClampAngleDegrees(pitch, static_cast<float>(minPitch), static_cast<float>(maxPitch));
  Quaternion rotation = Quaternion::Euler(pitch, yaw, 0);
  // The same rotation places and aims the camera, which keeps the target on the view axis at any
  // angle. With yaw and pitch 0 and distance 5 the camera sits at target + (0, 0, -5), looking
  // along +z.
  Vector3 position = rotation * Vector3(0, 0, -distance) + target->position();
  transform()->setRotation(rotation);
  transform()->setPosition(position);
}

void FollowCamera::Describe(TypeInfo<FollowCamera>& t) {
  t.summary("Stays behind and above its target, easing toward the target's yaw and height, and looks at it.");
  t.field("target", &FollowCamera::target).doc("what is followed; none: the camera stays put");
  t.field("distance", &FollowCamera::distance).doc("behind the target, horizontally (units)");
  t.field("height", &FollowCamera::height).doc("above the target (units)");
  t.field("heightDamping", &FollowCamera::heightDamping).doc("rate of the height easing (per second)");
  t.field("rotationDamping", &FollowCamera::rotationDamping).doc("rate of the yaw easing (per second)");
}
ENGINE_REGISTER_TYPE(FollowCamera)

void FollowCamera::LateUpdate() {
  if (!target) return;
  Transform* self = transform();
  float wantedYaw = target->eulerAngles().y;
  float wantedHeight = target->position().y + height;
  // LerpAngle goes the short way round: from 350 toward 10 the gap is 20 degrees, not -340. With
  // rotationDamping 3 and a 0.02 s frame the factor is 0.06, so the yaw moves 1.2 degrees to
  // 351.2. Each frame closes a share of what remains, so the approach slows as it nears the
  // target.
  float yaw = Mathf::LerpAngle(self->eulerAngles().y, wantedYaw, rotationDamping * Time::deltaTime());
  float y = Mathf::Lerp(self->position().y, wantedHeight, heightDamping * Time::deltaTime());
  // Only yaw enters this rotation, so the distance is measured horizontally; the eased height then
  // replaces y.
  Vector3 position = target->position() - Quaternion::Euler(0, yaw, 0) * Vector3::forward() * distance;
  position.y = y;
  self->setPosition(position);
  // Must follow setPosition, since it aims from the new place. The yaw it leaves on the transform
  // is what the next frame eases from; no separate copy is kept.
  self->LookAt(target.get());
}

void LookAtCamera::Describe(TypeInfo<LookAtCamera>& t) {
  t.summary("Turns its object to face the target, smoothly or at once.");
  t.field("target", &LookAtCamera::target).doc("what is watched; none: the camera stays put");
  t.field("damping", &LookAtCamera::damping).doc("rate of the smooth turn (per second)");
  t.field("smoothTurn", &LookAtCamera::smoothTurn).doc("false: face the target at once");
}
ENGINE_REGISTER_TYPE(LookAtCamera)

void LookAtCamera::Start() { FreezeRotation(this); }

void LookAtCamera::LateUpdate() {
  if (!target) return;
  Transform* self = transform();
  if (smoothTurn) {
    // Slerp covers a fraction of the remaining angle each frame: damping 6 and a 0.02 s frame give
    // 0.12 of it.
    Quaternion look = Quaternion::LookRotation(target->position() - self->position());
    self->setRotation(Quaternion::Slerp(self->rotation(), look, Time::deltaTime() * damping));
  } else {
    self->LookAt(target.get());
  }
}

void MouseLookRotator::Describe(TypeInfo<MouseLookRotator>& t) {
  t.summary("Turns its object by the mouse, yaw without limit and pitch between two limits.");
  t.field("axes", &MouseLookRotator::axes).doc("0 yaw and pitch, 1 yaw only, 2 pitch only");
  t.field("yawSensitivity", &MouseLookRotator::yawSensitivity).doc("degrees per unit of mouse X");
  t.field("pitchSensitivity", &MouseLookRotator::pitchSensitivity).doc("degrees per unit of mouse Y");
  t.field("minPitch", &MouseLookRotator::minPitch).doc("degrees");
  t.field("maxPitch", &MouseLookRotator::maxPitch).doc("degrees");
  t.state("pitch", &MouseLookRotator::pitch).doc("accumulated pitch (degrees)");
}
ENGINE_REGISTER_TYPE(MouseLookRotator)

void MouseLookRotator::Start() { FreezeRotation(this); }

// In Update, so a first-person motor reads the new facing in the same frame's input.
void MouseLookRotator::Update() {
  Transform* self = transform();
  float mouseX = Input::GetAxis(literals::mouseXAxisName);
  float mouseY = Input::GetAxis(literals::mouseYAxisName);
  switch (axes) {
    case LookAxes::Both: {
      float newYaw = self->localEulerAngles().y + mouseX * yawSensitivity;
      // Pitch is accumulated in its own field and not read back from the transform, because -10
      // and 350 degrees are the same rotation and a wrapped reading would break the clamp. At
      // pitch 58 with maxPitch 60, a change of 15 stops at 60.
      pitch = Mathf::Clamp(pitch + mouseY * pitchSensitivity, minPitch, maxPitch);
      self->setLocalEulerAngles(Vector3(-pitch, newYaw, 0));
      break;
    }
    // Turns about the object's own up axis and leaves its present tilt alone; the pitch field is
    // neither read nor changed.
    case LookAxes::YawOnly: self->Rotate(Vector3(0, mouseX * yawSensitivity, 0)); break;
    case LookAxes::PitchOnly:
      pitch = Mathf::Clamp(pitch + mouseY * pitchSensitivity, minPitch, maxPitch);
      // Writes the whole local rotation: yaw is carried over from the transform, and roll is reset
      // to 0.
      self->setLocalEulerAngles(Vector3(-pitch, self->localEulerAngles().y, 0));
      break;
  }
}

}  // namespace game
