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
// A rigidbody could otherwise let physics turn the object against the rotation these scripts set.
// Objects without one are left as they are.
void FreezeRotation(const Component* c) {
  if (auto* body = c->GetComponent<Rigidbody>()) body->freezeRotation = true;
}
}  // namespace

void OrbitCamera::Describe(TypeInfo<OrbitCamera>& t) {
  t.field("target", &OrbitCamera::target);
  t.field("distance", &OrbitCamera::distance);
  t.field("yawSpeed", &OrbitCamera::yawSpeed);
  t.field("pitchSpeed", &OrbitCamera::pitchSpeed);
  t.field("minPitch", &OrbitCamera::minPitch);
  t.field("maxPitch", &OrbitCamera::maxPitch);
  t.state("yaw", &OrbitCamera::yaw);
  t.state("pitch", &OrbitCamera::pitch);
}
ENGINE_REGISTER_TYPE(OrbitCamera)

void OrbitCamera::Start() {
  // Starting from the rotation set in the scene keeps the view from jumping to zero angles on the
  // first LateUpdate.
  Vector3 e = transform()->eulerAngles();
  yaw = e.y;
  pitch = e.x;
  FreezeRotation(this);
}

// Wraps by a single turn before clamping, so 365 becomes 5 and -370 becomes -10. An angle more
// than one turn outside the range is not fully reduced.
float OrbitCamera::ClampAngleDegrees(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return Mathf::Clamp(angle, min, max);
}

void OrbitCamera::LateUpdate() {
  if (!target) return;
  // The turn follows the axis value and not the frame time: an axis value of 1 at a yawSpeed of
  // 250 adds 5 degrees. Yaw is left unclamped so the orbit can go all the way round.
  yaw += Input::GetAxis(literals::mouseXAxisName) * yawSpeed * 0.02f;
  pitch -= Input::GetAxis(literals::mouseYAxisName) * pitchSpeed * 0.02f;
  pitch = ClampAngleDegrees(pitch, static_cast<float>(minPitch), static_cast<float>(maxPitch));
  Quaternion rotation = Quaternion::Euler(pitch, yaw, 0);
  // The offset is turned by the camera's own rotation, which keeps the target on the view axis.
  // With both angles 0 and distance 10, the camera sits 10 behind the target along z.
  Vector3 position = rotation * Vector3(0, 0, -distance) + target->position();
  transform()->setRotation(rotation);
  transform()->setPosition(position);
}

void FollowCamera::Describe(TypeInfo<FollowCamera>& t) {
  t.field("target", &FollowCamera::target);
  t.field("distance", &FollowCamera::distance);
  t.field("height", &FollowCamera::height);
  t.field("heightDamping", &FollowCamera::heightDamping);
  t.field("rotationDamping", &FollowCamera::rotationDamping);
}
ENGINE_REGISTER_TYPE(FollowCamera)

void FollowCamera::LateUpdate() {
  if (!target) return;
  Transform* self = transform();
  float wantedYaw = target->eulerAngles().y;
  float wantedHeight = target->position().y + height;
  // LerpAngle goes the short way round, from 350 to 10 through 360. A damping of 3 in a frame of
  // 0.02 s closes 6 percent of the gap.
  float yaw = Mathf::LerpAngle(self->eulerAngles().y, wantedYaw, rotationDamping * Time::deltaTime());
  float y = Mathf::Lerp(self->position().y, wantedHeight, heightDamping * Time::deltaTime());
  // Only yaw turns the offset, so distance is measured horizontally. This leaves y at the target's
  // own height, which is why the eased height replaces it before LookAt aims from the final
  // position.
  Vector3 position = target->position() - Quaternion::Euler(0, yaw, 0) * Vector3::forward() * distance;
  position.y = y;
  self->setPosition(position);
  self->LookAt(target.get());
}

void LookAtCamera::Describe(TypeInfo<LookAtCamera>& t) {
  t.field("target", &LookAtCamera::target);
  t.field("damping", &LookAtCamera::damping);
  t.field("smoothTurn", &LookAtCamera::smoothTurn);
}
ENGINE_REGISTER_TYPE(LookAtCamera)

void LookAtCamera::Start() { FreezeRotation(this); }

void LookAtCamera::LateUpdate() {
  if (!target) return;
  Transform* self = transform();
  if (smoothTurn) {
    // Each frame covers a fraction of the remaining turn, so the camera swings quickly at first
    // and slows as it nears the target. Its position is never changed here.
    Quaternion look = Quaternion::LookRotation(target->position() - self->position());
    self->setRotation(Quaternion::Slerp(self->rotation(), look, Time::deltaTime() * damping));
  } else {
    self->LookAt(target.get());
  }
}

void MouseLookRotator::Describe(TypeInfo<MouseLookRotator>& t) {
  t.field("axes", &MouseLookRotator::axes);
  t.field("yawSensitivity", &MouseLookRotator::yawSensitivity);
  t.field("pitchSensitivity", &MouseLookRotator::pitchSensitivity);
  t.field("minPitch", &MouseLookRotator::minPitch);
  t.field("maxPitch", &MouseLookRotator::maxPitch);
  t.state("pitch", &MouseLookRotator::pitch);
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
      // Yaw is read back from the transform, so turns made by other code are kept; a wrap at 360
      // does no harm because yaw has no limits.
      float newYaw = self->localEulerAngles().y + mouseX * yawSensitivity;
      // Pitch is accumulated in the field, since an angle read back from a rotation may come as
      // 350 instead of -10 and would then be clamped to the wrong end.
      pitch = Mathf::Clamp(pitch + mouseY * pitchSensitivity, minPitch, maxPitch);
      self->setLocalEulerAngles(Vector3(-pitch, newYaw, 0));
      break;
    }
    case LookAxes::YawOnly: self->Rotate(Vector3(0, mouseX * yawSensitivity, 0)); break;
    case LookAxes::PitchOnly:
      pitch = Mathf::Clamp(pitch + mouseY * pitchSensitivity, minPitch, maxPitch);
      // The current yaw is written back with the new pitch, so whatever else turns this object
      // sideways keeps its effect.
      self->setLocalEulerAngles(Vector3(-pitch, self->localEulerAngles().y, 0));
      break;
  }
}

}  // namespace game
