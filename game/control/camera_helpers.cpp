/*
 * Moves and turns objects in LateUpdate, once the things they follow have moved in Update. Start
 * records what later frames measure against: the object's own transform, the two limits of a
 * rotation, a ball's circumference and its first position. From then on each component corrects
 * its object from the current state, keeping little between frames beyond an easing speed or a
 * last position. The tilt ball splits its work, pushing the body in Update and turning the object
 * in LateUpdate by the distance covered. The clipping camera needs no Start, because it derives
 * its plane from the current view.
 */
#include "control/camera_helpers.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector4.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"

namespace game {

using namespace engine;

// ---- PositionLink ----

void PositionLink::Describe(TypeInfo<PositionLink>& t) {
  t.summary("Keeps its object at the target's position, and facing its way when asked.");
  t.field("target", &PositionLink::target).doc("the object followed");
  t.field("copyFacing", &PositionLink::copyFacing).doc("also copy the target's forward direction");
  t.field("own", &PositionLink::own).doc("the transform that follows; none: this object's");
}
ENGINE_REGISTER_TYPE(PositionLink)

void PositionLink::Start() { own = transform(); }

void PositionLink::LateUpdate() {
  own->setPosition(target->position());
  if (copyFacing) own->setForward(target->forward());
}

// ---- PlanarSmoothFollow ----

void PlanarSmoothFollow::Describe(TypeInfo<PlanarSmoothFollow>& t) {
  t.summary("Eases its object's x and y toward the target's with a critically damped spring; z stays.");
  t.field("target", &PlanarSmoothFollow::target).doc("the object followed across the ground");
  t.field("smoothTime", &PlanarSmoothFollow::smoothTime).doc("seconds");
  t.field("own", &PlanarSmoothFollow::own).doc("the transform that follows; none: this object's");
  t.state("followVelocity", &PlanarSmoothFollow::followVelocity).doc("the easing's speed across the ground, units per second");
}
ENGINE_REGISTER_TYPE(PlanarSmoothFollow)

void PlanarSmoothFollow::Start() { own = transform(); }

// SmoothDamp updates the matching part of followVelocity as it goes, so that value has to survive
// from frame to frame; clearing it would restart the easing from rest. The two axes ease
// independently, each with its own speed.
void PlanarSmoothFollow::LateUpdate() {
  const float dt = Time::deltaTime();
  Vector3 p = own->position();
  p.x = Mathf::SmoothDamp(p.x, target->position().x, followVelocity.x, smoothTime, dt);
  own->setPosition(p);
  p = own->position();
  p.y = Mathf::SmoothDamp(p.y, target->position().y, followVelocity.y, smoothTime, dt);
  own->setPosition(p);
}

// ---- RotationLimit ----

void RotationLimit::Describe(TypeInfo<RotationLimit>& t) {
  t.summary("Keeps the local rotation about one axis between two angles, relative to the angle at start");
  t.field("axis", &RotationLimit::axis).doc("0 x, 1 y, 2 z: the local axis it turns about");
  t.field("lowAngle", &RotationLimit::lowAngle).doc("degrees");
  t.field("highAngle", &RotationLimit::highAngle).doc("degrees");
  t.field("own", &RotationLimit::own).doc("the transform held within the limits; none: this object's");
  t.state("axisVector", &RotationLimit::axisVector).doc("the axis as a vector, worked out at start");
  t.state("lowRotation", &RotationLimit::lowRotation).doc("the rotation at lowAngle, worked out at start");
  t.state("highRotation", &RotationLimit::highRotation).doc("the rotation at highAngle, worked out at start");
  t.state("span", &RotationLimit::span).doc("degrees");
}
ENGINE_REGISTER_TYPE(RotationLimit)

namespace {
float AxisAngle(const Vector3& v, RotationAxis axis) {
  return axis == RotationAxis::X ? v.x : axis == RotationAxis::Y ? v.y : v.z;
}
// The conditional yields the chosen component itself, not a copy, so the assignment writes into v.
// As in AxisAngle, whatever is not X or Y falls to z.
void SetAxisAngle(Vector3& v, RotationAxis axis, float value) {
  (axis == RotationAxis::X ? v.x : axis == RotationAxis::Y ? v.y : v.z) = value;
}
}  // namespace

// The limits are fixed relative to the angle found here, so the object must already be in its
// resting pose. With 10 degrees at start, lowAngle -20 and highAngle 30, the limits lie at -10 and
// 40 and span is 50. Changing the angles later has no effect until Start runs again.
void RotationLimit::Start() {
  own = transform();
  switch (axis) {
    case RotationAxis::X: axisVector = Vector3::right(); break;
    case RotationAxis::Y: axisVector = Vector3::up(); break;
    case RotationAxis::Z: axisVector = Vector3::forward(); break;
  }
  const Quaternion base = Quaternion::AngleAxis(AxisAngle(own->localRotation().eulerAngles(), axis), axisVector);
  lowRotation = base * Quaternion::AngleAxis(lowAngle, axisVector);
  highRotation = base * Quaternion::AngleAxis(highAngle, axisVector);
  span = highAngle - lowAngle;
}

void RotationLimit::LateUpdate() {
  const Quaternion r = own->localRotation();
  // The rotation is rebuilt from the one angle, so that turns about the other two axes don't count
  // in the distances to the limits.
  const Quaternion current = Quaternion::AngleAxis(AxisAngle(r.eulerAngles(), axis), axisVector);
  const float dLow = Quaternion::Angle(current, lowRotation);
  const float dHigh = Quaternion::Angle(current, highRotation);
  // Between the limits, neither one is farther away than the whole span. With limits -10 and 40,
  // an angle of 55 is 65 from the low one, more than the span of 50, so it is out of range.
  if (dLow <= span && dHigh <= span) return;
  Vector3 e = r.eulerAngles();
  // The limit that is less far away wins: at 55 the distances are 65 and 15, so the angle goes to
  // 40. The other two Euler angles are written back as they were read.
  const Quaternion& limit = dLow > dHigh ? highRotation : lowRotation;
  SetAxisAngle(e, axis, AxisAngle(limit.eulerAngles(), axis));
  own->setLocalEulerAngles(e);
}

// ---- TiltRollBody ----

void TiltRollBody::Describe(TypeInfo<TiltRollBody>& t) {
  t.summary("Pushes its rigid body by the device tilt and spins the object as if it rolled the way it moved.");
  t.field("forceScale", &TiltRollBody::forceScale).doc("force per unit of tilt per second");
  t.field("tiltForce", &TiltRollBody::tiltForce).doc("the force applied this step");
  t.field("rollCircumference", &TiltRollBody::rollCircumference).doc("of the ball, worked out at start");
  t.field("prevPosition", &TiltRollBody::prevPosition).doc("where it was at the last step");
}
ENGINE_REGISTER_TYPE(TiltRollBody)

void TiltRollBody::Start() {
  // The circumference is 2 pi times the radius, taken as half the width of the collider's bounds
  // along x.
  rollCircumference = 6.2831855f * GetComponent<Collider>()->bounds().extents.x;
  prevPosition = transform()->position();
}

void TiltRollBody::Update() {
  const Vector3 a = Input::acceleration();
  // The device's axes are swapped onto the ground plane: its negative y pushes along world x, and
  // its x along world z. The y part of tiltForce is not touched here.
  tiltForce.x = -a.y;
  tiltForce.z = a.x;
  GetComponent<Rigidbody>()->AddForce(tiltForce * forceScale * Time::deltaTime());
}

void TiltRollBody::LateUpdate() {
  const Vector3 position = transform()->position();
  const Vector3 d = position - prevPosition;
  if (rollCircumference > 0) {
    // The ball turns about the horizontal axis at right angles to its path, one full turn per
    // circumference. With radius 0.5 the circumference is about 3.14, so 1.57 units along z give
    // 180 degrees about x. World space is needed because the ball's own axes have already turned
    // with it. The check above avoids dividing by zero.
    transform()->Rotate(Vector3(d.z, 0, -d.x) / rollCircumference * 360.0f, Space::World);
  }
  prevPosition = position;
}

// ---- ObliqueClipCamera ----

void ObliqueClipCamera::Describe(TypeInfo<ObliqueClipCamera>& t) {
  t.summary("Makes its camera's near plane the horizontal world plane through clipPlane's position, so the camera sees only what lies below it: a cut-away view.");  t.field("clipPlane", &ObliqueClipCamera::clipPlane).doc("an object whose position and up direction give the plane the camera clips at: nothing above it is drawn"); }
ENGINE_REGISTER_TYPE(ObliqueClipCamera)

void ObliqueClipCamera::LateUpdate() {
  Camera* camera = GetComponent<Camera>();
  Matrix4x4 projection = camera->projectionMatrix();
  const Matrix4x4 view = camera->worldToCameraMatrix();
  // The plane is built in camera space, where the projection works. Its normal is world down, so
  // points below clipPlane give a positive value and are kept. Only clipPlane's position matters;
  // turning that object changes nothing.
  const Vector3 p = view.MultiplyPoint(clipPlane->position());
  const Vector3 n = view.MultiplyVector(Vector3(0, -1, 0)).normalized();
  const Vector4 plane(n.x, n.y, n.z, -Vector3::Dot(p, n));
  // This is the camera-space point that projects to the far corner on the side the plane's normal
  // faces. The new matrix still sends it to that corner, so starting from a projection already
  // changed here gives the same point while the signs of plane.x and plane.y hold.
  const Vector4 q = projection.inverse() * Vector4(Mathf::Sign(plane.x), Mathf::Sign(plane.y), 1, 1);
  // The scale makes c give 2 at that corner. With a fourth row of 1 there, the new third row gives
  // 2 - 1 = 1, which keeps the corner on the far plane. On the clip plane c is 0, so depth becomes
  // minus w, the near plane.
  const Vector4 c = plane * (2.0f / Vector4::Dot(plane, q));
  // The third row becomes c minus the fourth.
  projection[2] = c.x - projection[3];
  projection[6] = c.y - projection[7];
  projection[10] = c.z - projection[11];
  projection[14] = c.w - projection[15];
  camera->setProjectionMatrix(projection);
}

}  // namespace game
