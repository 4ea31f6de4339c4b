/*
 * Two adapters turn the movement axes and the jump button into the world-space moveInput and the
 * jumpInput flag of the CapsuleMotor on the same object. Each finds the motor in Awake, overwrites
 * both values every Update and zeroes them when disabled; the motor reads them in its own step.
 * One takes directions from the character's rotation, the other from the main camera's, and the
 * latter can also turn the character.
 */
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "literals.h"
#include "motor/camera_relative_motor_input.h"
#include "motor/first_person_motor_input.h"
#include "motor/motor_input_shaping.h"

namespace game {

using namespace engine;

void FirstPersonMotorInput::Describe(TypeInfo<FirstPersonMotorInput>& t) {
  t.summary("Drives the CapsuleMotor on its object from the movement axes and the jump button, read in the character's own frame (forward and strafe).");
  t.state("motor", &FirstPersonMotorInput::motor).doc("the CapsuleMotor on the object, found at start");
}
ENGINE_REGISTER_TYPE(FirstPersonMotorInput)

void FirstPersonMotorInput::Awake() { motor = GetComponent<CapsuleMotor>(); }

// Vertical input goes to z, the character's forward axis, so turning the shaped stick by the
// object's rotation gives a world direction. The Update of both adapters needs a CapsuleMotor on
// the object.
void FirstPersonMotorInput::Update() {
  Vector3 d = ShapeStick(Vector3(Input::GetAxis(literals::horizontalAxisName), 0,
                                 Input::GetAxis(literals::verticalAxisName)));
  motor->moveInput = transform()->rotation() * d;
  motor->jumpInput = Input::GetButton(literals::jumpButtonName);
}

void FirstPersonMotorInput::OnDisable() {
  // Awake may have found no motor, or it may already be gone, hence the check.
  if (CapsuleMotor* m = motor.get()) {
    m->moveInput = Vector3::zero();
    m->jumpInput = false;
  }
}

void CameraRelativeMotorInput::OnDisable() {
  if (CapsuleMotor* m = motor.get()) {
    m->moveInput = Vector3::zero();
    m->jumpInput = false;
  }
}

void CameraRelativeMotorInput::Describe(TypeInfo<CameraRelativeMotorInput>& t) {
  t.summary("Drives the CapsuleMotor on its object from the movement axes read relative to the main camera's view, laid onto the character's up plane, and turns the character toward its motion.");
  t.field("turnToMotion", &CameraRelativeMotorInput::turnToMotion).doc("turn the character toward the move direction");
  t.field("maxTurnSpeed", &CameraRelativeMotorInput::maxTurnSpeed).doc("speed of that turn (degrees/s)");
  t.state("motor", &CameraRelativeMotorInput::motor).doc("the CapsuleMotor on the object, found at start");
}
ENGINE_REGISTER_TYPE(CameraRelativeMotorInput)

void CameraRelativeMotorInput::Awake() { motor = GetComponent<CapsuleMotor>(); }

Vector3 CameraRelativeMotorInput::ProjectOntoPlane(const Vector3& v, const Vector3& n) {
  // Removes the part of v along n: (3, 2, 0) against the up axis leaves (3, 0, 0).
  return v - Vector3::Project(v, n);
}

Vector3 CameraRelativeMotorInput::TurnTowards(const Vector3& from, const Vector3& to, float maxAngle) {
  float angle = Vector3::Angle(from, to);
  // Already aligned: nothing to turn by (and no angle to divide by).
  if (angle <= 0) return to;
  // At 360 degrees/s and a 0.02 s frame maxAngle is 7.2, so a 90 degree turn advances by 0.08 of
  // the way. The cap of 1 prevents overshooting.
  return Vector3::Slerp(from, to, Mathf::Min(1.0f, maxAngle / angle));
}

void CameraRelativeMotorInput::Update() {
  // Here the stick lies in x and y, the camera's screen plane, not in x and z.
  Vector3 d = ShapeStick(Vector3(Input::GetAxis(literals::horizontalAxisName),
                                 Input::GetAxis(literals::verticalAxisName), 0));
  Ref<Camera> mainCamera = Camera::main();  // none: the engine reports the missing camera
  Transform* cam = mainCamera->transform();
  d = cam->rotation() * d;
  Transform* self = transform();
  // Tips the screen plane onto the character's ground plane. For a level camera looking along +z,
  // stick up is (0, 1, 0) and becomes (0, 0, 1), away from the viewer. For a camera looking
  // straight down the rotation is nil, and screen up is used as it is.
  Quaternion camToCharacter = Quaternion::FromToRotation(-cam->forward(), self->up());
  d = camToCharacter * d;
  motor->moveInput = d;
  motor->jumpInput = Input::GetButton(literals::jumpButtonName);
  // Input shorter than 0.1 moves the character without turning it, so the facing holds when the
  // stick is released.
  if (turnToMotion && d.sqrMagnitude() > 0.01f) {
    Vector3 newForward = TurnTowards(self->forward(), d, maxTurnSpeed * Time::deltaTime());
    // A turn between nearly opposite directions can swing out of the ground plane; flattening the
    // result keeps the character upright.
    newForward = ProjectOntoPlane(newForward, self->up());
    self->setRotation(Quaternion::LookRotation(newForward, self->up()));
  }
}

}  // namespace game
