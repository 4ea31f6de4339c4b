/*
 * A mouse press casts a ray, and a loose rigid body it meets is tied to a spring joint on a
 * kinematic helper object that is kept for later drags. Update connects the body before it starts
 * DragRoutine, which reads the body back from the joint. The routine moves the helper with the
 * mouse and, on release, restores the body's damping and disconnects it.
 */
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "literals.h"
#include "motor/rigidbody_dragger.h"

namespace game {

using namespace engine;

void RigidbodyDragger::Describe(TypeInfo<RigidbodyDragger>& t) {
  t.summary("A press of the primary mouse button on a loose rigid body hooks it to a spring that follows the mouse at the distance it was picked up, until the button is released.");
  t.field("spring", &RigidbodyDragger::spring).doc("spring strength (force per unit of stretch)");
  t.field("damper", &RigidbodyDragger::damper).doc("spring damping");
  t.field("dragWhileHeld", &RigidbodyDragger::dragWhileHeld).doc("body's drag while held");
  t.field("angularDragWhileHeld", &RigidbodyDragger::angularDragWhileHeld).doc("body's angular drag while held");
  t.field("maxStretch", &RigidbodyDragger::maxStretch).doc("slack before the spring pulls (units)");
  t.field("attachAtCenterOfMass", &RigidbodyDragger::attachAtCenterOfMass).doc("hook at the centre of mass instead of the picked point");
  t.state("joint", &RigidbodyDragger::joint).doc("made on first use");
  t.method(literals::dragRoutineName, &RigidbodyDragger::DragRoutine);
}
ENGINE_REGISTER_TYPE(RigidbodyDragger)

Camera* RigidbodyDragger::PickCamera() const {
  if (auto* own = GetComponent<Camera>()) return own;
  return Camera::main();
}

void RigidbodyDragger::Update() {
  if (!Input::GetMouseButtonDown(0)) return;
  Ref<Camera> cam = PickCamera();
  RaycastHit hit;
  if (!Physics::Raycast(cam->ScreenPointToRay(Input::mousePosition()), &hit, kPickDistance)) return;
  Rigidbody* body = hit.rigidbody;
  if (!body || body->isKinematic()) return;

  if (!joint) {
    GameObject* holder = GameObject::Create(literals::draggerObjectName);
    // Kinematic, so the spring's pull and gravity leave the helper where setPosition puts it.
    static_cast<Rigidbody*>(holder->AddComponent("Rigidbody"))->setIsKinematic(true);
    joint = static_cast<SpringJoint*>(holder->AddComponent("SpringJoint"));
  }
  Transform* holder = joint->transform();
  // This must come before the anchor is worked out: InverseTransformPoint depends on where the
  // helper stands.
  holder->setPosition(hit.point);
  if (attachAtCenterOfMass) {
    // The centre of mass is in the body's own frame, so the body's rotation takes it to the world.
    Vector3 world = body->transform()->TransformDirection(body->centerOfMassInUse()) + body->transform()->position();
    joint->anchor = holder->InverseTransformPoint(world);
  } else {
    // The helper already stands at the picked point, so a zero anchor is that point.
    joint->anchor = Vector3::zero();
  }
  joint->spring = spring;
  joint->damper = damper;
  joint->maxDistance = maxStretch;
  joint->connectedBody = body;
  StartCoroutine(literals::dragRoutineName, Value(hit.distance));
}

Coroutine RigidbodyDragger::DragRoutine(float distance) {
  Ref<Rigidbody> body = joint->connectedBody;
  float oldDrag = body->drag;
  float oldAngularDrag = body->angularDrag;
  body->drag = dragWhileHeld;
  body->angularDrag = angularDragWhileHeld;
  Ref<Camera> cam = PickCamera();
  while (Input::GetMouseButton(0)) {
    // The distance of the pick is reused along each new mouse ray: a body picked 7 units away is
    // pulled toward a point 7 units along the ray.
    joint->transform()->setPosition(cam->ScreenPointToRay(Input::mousePosition()).GetPoint(distance));
    co_await NextFrame{};
  }
  // The joint or the body may have been destroyed during the waits, so both are tested again
  // before the old damping goes back.
  if (joint && joint->connectedBody) {
    joint->connectedBody->drag = oldDrag;
    joint->connectedBody->angularDrag = oldAngularDrag;
    joint->connectedBody = nullptr;
  }
}

}  // namespace game
