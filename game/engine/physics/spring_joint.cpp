/*
 * Applies a damped spring force between an anchor on this object's body and one on another body or
 * fixed in the world. Enabling adds the joint to the world's list and disabling removes it. The
 * force is worked out afresh on each call from the current transforms and Bullet velocities, with
 * nothing kept between calls.
 */
#include "engine/physics/spring_joint.h"

#include <algorithm>

#include "engine/physics/bullet_bridge.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void SpringJoint::Describe(TypeInfo<SpringJoint>& t) {
  t.summary("Pulls this object's Rigidbody toward a point with a damped spring.");
  t.field("connectedBody", &SpringJoint::connectedBody).doc("Held to this body, or (when null) to the world point connectedAnchor.");
  t.field("anchor", &SpringJoint::anchor).doc("in this object's local frame");
  t.field("connectedAnchor", &SpringJoint::connectedAnchor).doc("in the connected body's frame, or world");
  t.field("spring", &SpringJoint::spring).doc("pull per unit of stretch");
  t.field("damper", &SpringJoint::damper).doc("how quickly the spring's swinging dies down");
  t.field("minDistance", &SpringJoint::minDistance).doc("no pull while the bodies are closer than this, world units");
  t.field("maxDistance", &SpringJoint::maxDistance).doc("no pull until they are farther apart than this, world units");
}
ENGINE_REGISTER_TYPE(SpringJoint)

void SpringJoint::OnComponentEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->impl().joints.push_back(this);
}
void SpringJoint::OnComponentDisable() {
  // Find, unlike Get, does not make a world just to leave it.
  if (PhysicsWorld* w = PhysicsWorld::Find()) std::erase(w->impl().joints, this);
}

void SpringJoint::ApplyForces() {
  Rigidbody* self = GetComponent<Rigidbody>();
  if (!self || !self->state()->body) return;
  btRigidBody* a = self->state()->body.get();
  Rigidbody* other = connectedBody.get();
  // If the connected body has no Bullet body, its transform still places the anchor, but no force
  // is applied to it.
  btRigidBody* b = other && other->state()->body ? other->state()->body.get() : nullptr;

  Vector3 pa = transform()->TransformPoint(anchor);
  Vector3 pb = other ? other->transform()->TransformPoint(connectedAnchor) : connectedAnchor;
  Vector3 d = pb - pa;
  float dist = d.magnitude();
  // Positive pulls together, negative pushes apart. With limits 1 and 3, distance 5 gives 2, 0.5
  // gives -0.5, and 2 gives 0, which also skips the damping.
  float stretch = 0;
  if (dist > maxDistance) stretch = dist - maxDistance;
  else if (dist < minDistance) stretch = dist - minDistance;
  // Anchors that almost coincide give no usable direction to divide out.
  if (stretch == 0 || dist < 1e-6f) return;
  Vector3 n = d / dist;

  btVector3 ra = ToBt(pa) - a->getWorldTransform().getOrigin();
  Vector3 va = FromBt(a->getVelocityInLocalPoint(ra));
  Vector3 vb;
  btVector3 rb;
  if (b) {
    rb = ToBt(pb) - b->getWorldTransform().getOrigin();
    vb = FromBt(b->getVelocityInLocalPoint(rb));
  }
  // Spring along the line of the anchors, damped by how fast they separate along it.
  float closing = Vector3::Dot(vb - va, n);
  // n points from this anchor to the other, and closing is positive while they separate. Spring 2,
  // stretch 2, damper 0.2 and closing 1 give 4 + 0.2 = 4.2.
  Vector3 f = n * (spring * stretch + damper * closing);
  if (!self->isKinematic()) {
    a->activate(true);
    a->applyForce(ToBt(f), ra);
  }
  // The other body gets the opposite force at its own anchor; a kinematic body on either side gets
  // none.
  if (b && !other->isKinematic()) {
    b->activate(true);
    b->applyForce(ToBt(-f), rb);
  }
}

}  // namespace engine
