/*
 * Puts a collider into the physics world on enable and takes it out on disable. state_->world
 * tells the other methods whether the collider is live, and which world to leave. Changing the
 * trigger flag while live goes through the same removal and adding.
 */
#include "engine/physics/collider.h"

#include "engine/physics/bullet_bridge.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void Collider::Describe(TypeInfo<Collider>& t) {
  t.summary("A shape an object takes part in physics with.");
  t.property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger).doc("sends trigger messages and lets bodies pass instead of stopping them");
}
ENGINE_REGISTER_TYPE(Collider)

Collider::Collider() : state_(std::make_unique<detail::ColliderState>()) {}
// Defaulted here because the header only forward-declares ColliderState, and unique_ptr needs the
// full type to delete it.
Collider::~Collider() = default;

void Collider::setIsTrigger(bool on) {
  if (on == isTrigger_) return;
  if (PhysicsWorld* w = state_->world) {
    // Taken out while the old flag still stands and added under the new one, so the flag never
    // changes on a collider the world holds.
    w->impl().RemoveCollider(this);
    isTrigger_ = on;
    w->impl().AddCollider(this);
  } else {
    isTrigger_ = on;
  }
}

Rigidbody* Collider::attachedRigidbody() const {
  // Starts at the collider's own object; a Rigidbody without a live body is passed over and the
  // walk goes on up.
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->state()->body) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  const detail::ColliderState& st = *state_;
  if (!st.world || !st.shape) return Bounds();
  btTransform pose = PhysicsWorld::Impl::ShapePose(this);
  btVector3 mn, mx;
  st.shape->getAabb(pose, mn, mx);
  Bounds b;
  b.SetMinMax(FromBt(mn), FromBt(mx));
  return b;
}

void Collider::OnComponentEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->impl().AddCollider(this);
}

void Collider::OnComponentDisable() {
  if (PhysicsWorld* w = state_->world) w->impl().RemoveCollider(this);
}

void Collider::OnComponentDestroy() {
  // A fresh state rather than null, so state() can still be dereferenced afterwards.
  state_ = std::make_unique<detail::ColliderState>();
}

}  // namespace engine
