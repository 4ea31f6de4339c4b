/*
 * Passes settings, velocities, forces and wake requests on to the Bullet body held in the
 * component's state. Enabling adds the component to the physics world and disabling takes it out
 * again, so a method may run with no Bullet body to act on. The velocities then fall back on
 * stored values, while forces and torques are dropped. Move requests are only written down in the
 * state as targets, whether or not a body exists.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/bullet_bridge.h"

namespace engine {

// isKinematic and the two velocities are properties, so writing them runs the setter and reaches a
// live body. Writing a plain field such as mass changes the member only.
void Rigidbody::Describe(TypeInfo<Rigidbody>& t) {
  t.summary("Puts an object (and the colliders below it) under the physics step.");
  t.field("mass", &Rigidbody::mass).doc("kilograms");
  t.field("drag", &Rigidbody::drag).doc("slowing of its motion, per second");
  t.field("angularDrag", &Rigidbody::angularDrag).doc("slowing of its turning, per second");
  t.field("useGravity", &Rigidbody::useGravity).doc("falls under the world's gravity");
  t.field("freezeRotation", &Rigidbody::freezeRotation).doc("keeps its rotation: forces move it without turning it");
  t.field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass).doc("balance at the middle of the solid colliders, weighted by their size; otherwise at centerOfMass");
  t.field("centerOfMass", &Rigidbody::centerOfMass).doc("local point it turns about; unset, the middle of its colliders");
  t.property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic).doc("moved by its transform, not by forces; pushes other bodies");
  t.property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity).doc("world units per second");
  t.property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity).doc("radians per second");
}
ENGINE_REGISTER_TYPE(Rigidbody)

Rigidbody::Rigidbody() : state_(std::make_unique<detail::BodyState>()) {}
// Defined here because unique_ptr needs the full BodyState to delete it, and the header only
// declares that type.
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnComponentEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->impl().AddBody(this);
}
void Rigidbody::OnComponentDisable() {
  // Uses the world recorded in the state rather than Get(), so disabling cannot create a world.
  if (PhysicsWorld* w = state_->world) w->impl().RemoveBody(this);
}
void Rigidbody::OnComponentDestroy() {}

void Rigidbody::setIsKinematic(bool on) {
  if (on == isKinematic_) return;
  // Must change before ApplyBodySettings, which is handed only this object to read the new kind
  // from.
  isKinematic_ = on;
  // Takes effect at once, so a query or a step right after sees the new kind of body.
  if (PhysicsWorld* w = state_->world) w->impl().ApplyBodySettings(this);
}

Vector3 Rigidbody::velocity() const {
  return state_->body ? FromBt(state_->body->getLinearVelocity()) : velocity_;
}
void Rigidbody::setVelocity(const Vector3& v) {
  // The value is not stored either, so a velocity given to a kinematic body does not appear once
  // it turns dynamic.
  if (isKinematic_) return;
  velocity_ = v;
  if (btRigidBody* b = state_->body.get()) {
    b->setLinearVelocity(ToBt(v));
    // Bullet does not wake a sleeping body when its velocity is set; without this it would stay at
    // rest.
    b->activate(true);
  }
}
Vector3 Rigidbody::angularVelocity() const {
  return state_->body ? FromBt(state_->body->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::setAngularVelocity(const Vector3& w) {
  if (isKinematic_) return;
  angularVelocity_ = w;
  if (btRigidBody* b = state_->body.get()) {
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  }
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  btRigidBody* b = state_->body.get();
  if (!b || isKinematic_) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
    // Multiplying by mass cancels Bullet's division: mass 2 and acceleration 3 give a force of 6,
    // and 6 / 2 is 3 again.
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * mass)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + ToBt(force)); break;
  }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  btRigidBody* b = state_->body.get();
  if (!b || isKinematic_ || freezeRotation) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force: b->applyTorque(ToBt(torque)); break;
    case ForceMode::Acceleration:
      // Torque is inertia times angular acceleration. Bullet keeps the inverse inertia, so it is
      // inverted back to get the factor.
      b->applyTorque(b->getInvInertiaTensorWorld().inverse() * ToBt(torque));
      break;
    case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque)); break;
  }
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  btRigidBody* b = state_->body.get();
  if (!b || isKinematic_) return;
  b->activate(true);
  // Bullet wants the lever arm from the centre of mass, in world axes. A point at x = 3 on a body
  // centred at x = 1 gives an arm of 2; a zero arm causes no turning.
  btVector3 rel = ToBt(worldPoint) - b->getWorldTransform().getOrigin();
  switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(force * mass), rel); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * mass), rel); break;
  }
}

void Rigidbody::MovePosition(const Vector3& p) {
  // A second call before the target is used replaces the first. Position and rotation have
  // separate flags, so either can be requested alone.
  state_->hasMoveTarget = true;
  state_->moveTarget = p;
}
void Rigidbody::MoveRotation(const Quaternion& q) {
  state_->hasRotationTarget = true;
  state_->rotationTarget = q;
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = state_->body.get()) b->activate(true);
}
bool Rigidbody::IsSleeping() const {
  btRigidBody* b = state_->body.get();
  // False without a Bullet body and for kinematic bodies, whatever their activity.
  return b && !isKinematic_ && !b->isActive();
}

}  // namespace engine
