#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/core/script_component.h"
#include "engine/core/time.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spring_joint.h"

namespace engine {

namespace detail {
int MaskOf(int group) {
  switch (group) {
    case kStatic: return kDynamic | kBodyTrigger;
    case kDynamic: return kStatic | kDynamic | kKinematic | kAnyTrigger | kController;
    case kKinematic: return kDynamic | kAnyTrigger;
    case kTrigger: return kDynamic | kKinematic | kBodyTrigger;
    case kBodyTrigger: return kStatic | kDynamic | kKinematic | kAnyTrigger;
    case kController: return kDynamic;
    default: return 0;
  }
}

btTransform BodyPose(const Rigidbody* rb) {
  Transform* t = rb->transform();
  Quaternion r = t->rotation();
  return Pose(t->position() + r * Vector3::Scale(rb->centerOfMassInUse(), t->lossyScale()), r);
}
}  // namespace detail

using namespace detail;

namespace {
// Bullet's own pairing, plus the rule that controllers leave the bodies they carry alone.
struct CarriedBodyFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    if (a->m_collisionFilterGroup & kController) return !CarriedBy(b, static_cast<btCollisionObject*>(a->m_clientObject));
    if (b->m_collisionFilterGroup & kController) return !CarriedBy(a, static_cast<btCollisionObject*>(b->m_clientObject));
    return true;
  }
};
}  // namespace

bool CarriedBy(const Collider* other, const btCollisionObject* controller) {
  const Rigidbody* rb = other ? other->attachedRigidbody() : nullptr;
  return rb && rb->transform()->IsChildOf(static_cast<const Collider*>(controller->getUserPointer())->transform());
}

bool CarriedBy(const btBroadphaseProxy* other, const btCollisionObject* controller) {
  // Only bodies and their triggers can be carried; static pieces are never looked into.
  if (!(other->m_collisionFilterGroup & (kDynamic | kKinematic | kBodyTrigger))) return false;
  const auto* o = static_cast<const btCollisionObject*>(other->m_clientObject);
  const Transform* carrier = static_cast<const Collider*>(controller->getUserPointer())->transform();
  if (o->getUserIndex() == kBodyObject) return static_cast<const Rigidbody*>(o->getUserPointer())->transform()->IsChildOf(carrier);
  // A moving trigger: on a body, or carried by a controller.
  const auto* c = static_cast<const Collider*>(o->getUserPointer());
  return o->getUserIndex() == kColliderObject && c != controller->getUserPointer() && c->transform()->IsChildOf(carrier);
}

namespace {
// Static geometry and static triggers: never moved by the step.
bool Fixed(int group) { return group == kStatic || group == kTrigger; }

int& SlotOf(Collider* c) { return c->state()->slot; }
int& FreshSlotOf(Collider* c) { return c->state()->freshSlot; }
int& WaitSlotOf(Collider* c) { return c->state()->waitSlot; }
int& SlotOf(Rigidbody* rb) { return rb->state()->slot; }

// Manifold points closer than this count as touching for OnCollisionEnter.
constexpr float kContactSlop = 0.005f;

// A trigger below a live character controller (with no body of its own) moves with the character
// and meets static triggers, as one on a body does.
bool CarriedByController(const Collider* c) {
  for (Transform* t = c->transform(); t; t = t->parent())
    if (auto* cc = t->gameObject()->GetComponent<CharacterController>(); cc && cc->state()->object) return true;
  return false;
}

PhysicsWorld::Impl::Pair Ordered(Collider* a, Collider* b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

bool SameTransform(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
         std::fabs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-7f;
}

// As the step found it, before contacts changed it.
Vector3 VelocityOf(Collider* c) {
  Rigidbody* rb = c->attachedRigidbody();
  return rb ? rb->state()->stepVelocity : Vector3::zero();
}

}  // namespace

void SendTriggerMessage(Collider* receiver, Collider* other, bool enter) {
  Ref<Collider> self(receiver), them(other);
  ForEachScript(receiver->gameObject(), enter ? Message::OnTriggerEnter : Message::OnTriggerExit, [&](ScriptComponent* s) {
    if (!self || !them) return;
    Collider* o = them.get();
    if (enter) Engine::Guard(s, "OnTriggerEnter", [s, o] { s->OnTriggerEnter(o); });
    else Engine::Guard(s, "OnTriggerExit", [s, o] { s->OnTriggerExit(o); });
  });
}

// ---- the module ------------------------------------------------------------------------------

PhysicsWorld* PhysicsWorld::Find() {
  Engine* e = Engine::current();
  return e ? e->FindModule<PhysicsWorld>() : nullptr;
}

PhysicsWorld* PhysicsWorld::Get() {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  if (auto* w = e->FindModule<PhysicsWorld>()) return w;
  return static_cast<PhysicsWorld*>(e->AddOwnedModule(std::make_unique<PhysicsWorld>()));
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep() { impl_->Step(); }
void PhysicsWorld::Sync() { impl_->Sync(); }

PhysicsWorld::Impl::Impl() {
  world.setGravity(btVector3(0, 0, 0));
  // Static pieces sleep and are re-boxed when they move; only awake objects need it each step.
  world.setForceUpdateAllAabbs(false);
  // Bullet re-files a hundredth of the resting tree's leaves every step to keep it in shape,
  // which for a large level is most of the step. Resting pieces do not move, and the trees are
  // rebuilt whole as they grow (KeepBalanced), so one leaf a step is enough. Below a hundred
  // leaves Bullet re-files one anyway.
  broadphase.m_fupdates = 0;
  static CarriedBodyFilter carried;  // holds no state: one serves every world
  world.getPairCache()->setOverlapFilterCallback(&carried);
}

PhysicsWorld::Impl::~Impl() {
  // Components leave before the engine drops its modules; anything left is only detached.
  for (Rigidbody* rb : bodies.items())
    if (rb && rb->state_->inWorld) world.removeRigidBody(rb->state_->body.get());
  for (Collider* c : colliders.items()) {
    if (!c || !c->state_->object) continue;
    if (Fixed(c->state_->group)) RemoveFixed(c);
    else world.removeCollisionObject(c->state_->object.get());
  }
}

// ---- Bullet's world and broadphase ------------------------------------------------------------

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  const int before = m_nonStaticRigidBodies.size();
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  body->setUserIndex3(m_nonStaticRigidBodies.size() > before ? before : -1);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  const int i = body->getUserIndex3();
  if (i < 0 || i >= m_nonStaticRigidBodies.size() || m_nonStaticRigidBodies[i] != body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    return;
  }
  const int last = m_nonStaticRigidBodies.size() - 1;
  m_nonStaticRigidBodies.swap(i, last);
  m_nonStaticRigidBodies.pop_back();
  if (i < last) m_nonStaticRigidBodies[i]->setUserIndex3(i);
  body->setUserIndex3(-1);
  btCollisionWorld::removeCollisionObject(body);
}

void PhysicsWorld::Impl::AddFixed(btCollisionObject* obj, int group) {
  // As the world would add it, less the entry in its list.
  btVector3 mn, mx;
  obj->getCollisionShape()->getAabb(obj->getWorldTransform(), mn, mx);
  obj->setBroadphaseHandle(broadphase.createProxy(mn, mx, obj->getCollisionShape()->getShapeType(), obj, group,
                                                  MaskOf(group), &dispatcher));
  KeepBalanced();
}

void PhysicsWorld::Impl::KeepBalanced() {
  // Small trees stay as they grew: scenes of a few hundred pieces are laid out as before.
  constexpr int kLeast = 1024;
  for (int i = 0; i < 2; ++i) {
    btDbvt& tree = broadphase.m_sets[i];
    balancedLeaves[i] = std::min(balancedLeaves[i], tree.m_leaves);
    if (tree.m_leaves < kLeast || tree.m_leaves < 2 * balancedLeaves[i]) continue;
    // Split top-down to the last few leaves: Bullet's default pairs up the last 128 bottom-up,
    // at a cost that grows with the cube of that number.
    tree.optimizeTopDown(8);
    balancedLeaves[i] = tree.m_leaves;
  }
}

void PhysicsWorld::Impl::FileWaiting() {
  if (waiting.size() == 0) return;
  for (Collider* c : waiting.items()) {
    if (!c) continue;
    c->state_->waitSlot = -1;
    AddFixed(c->state_->object.get(), c->state_->group);
  }
  waiting.Clear();
}

void PhysicsWorld::Impl::RemoveFixed(Collider* c) {
  if (c->state_->waitSlot >= 0) {
    waiting.Remove(c, WaitSlotOf);
    return;
  }
  btCollisionObject* obj = c->state_->object.get();
  if (btBroadphaseProxy* p = obj->getBroadphaseHandle()) {
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(p, &dispatcher);
    broadphase.destroyProxy(p, &dispatcher);
    obj->setBroadphaseHandle(nullptr);
  }
}

void PhysicsWorld::Impl::WakeBodiesIn(const btVector3& mn, const btVector3& mx) {
  struct Wake final : btBroadphaseAabbCallback {
    Wake(const btVector3& lo, const btVector3& hi) : lo_(lo), hi_(hi) {}
    bool process(const btBroadphaseProxy* p) override {
      if (!(p->m_collisionFilterGroup & kDynamic)) return true;
      btRigidBody* b = btRigidBody::upcast(static_cast<btCollisionObject*>(p->m_clientObject));
      if (!b || b->isActive()) return true;
      btVector3 bmn, bmx;
      b->getAabb(bmn, bmx);
      if (TestAabbAgainstAabb2(lo_, hi_, bmn, bmx)) b->activate(true);
      return true;
    }
    btVector3 lo_, hi_;
  } wake(mn, mx);
  broadphase.aabbTest(mn, mx, wake);
}

// ---- components joining and leaving -----------------------------------------------------------

btTransform PhysicsWorld::Impl::ShapePose(const Collider* c) {
  Transform* t = c->transform();
  Quaternion r = t->rotation();
  btTransform pose = Pose(t->position() + r * Vector3::Scale(c->shapeCenter(), t->lossyScale()), r);
  if (c->type().IsA(CharacterController::StaticType())) pose.setRotation(btQuaternion::getIdentity());  // upright
  return pose;
}

void PhysicsWorld::Impl::BuildShape(Collider* c) {
  ColliderState& st = *c->state_;
  st.scale = c->transform()->lossyScale();
  c->builtKey_ = c->shapeKey();
  st.shape = c->BuildShape(st, st.scale);
  st.shape->setUserPointer(c);
}

bool PhysicsWorld::Impl::ShapeOutOfDate(const Collider* c) const {
  const ColliderState& st = *c->state_;
  return !st.shape || !(c->builtKey_ == c->shapeKey()) || !(st.scale == c->transform()->lossyScale());
}

void PhysicsWorld::Impl::Place(Collider* c) {
  ColliderState& st = *c->state_;
  if (!st.shape) BuildShape(c);
  st.parent = c->transform()->parent();
  auto* cc = dynamic_cast<CharacterController*>(c);
  Rigidbody* rb = cc ? nullptr : c->attachedRigidbody();
  if (st.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    // Bullet rounds box edges by the margin. Bodies rest steadier on a large one, but on level
    // geometry it leaves grooves between tiles laid side by side, where a sliding capsule catches.
    auto* box = static_cast<btBoxShape*>(st.shape.get());
    btVector3 half = box->getHalfExtentsWithMargin();
    float smallest = std::min(half.x(), std::min(half.y(), half.z()));
    box->setMargin(std::min(rb && !c->isTrigger() ? 0.04f : 0.01f, 0.2f * smallest));
  }
  if (rb && !c->isTrigger()) {
    st.body = rb;
    rb->state_->parts.push_back(c);
    rb->state_->partsDirty = true;
    structureChanged = true;
    return;
  }
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(st.shape.get());
  obj->setUserPointer(c);
  obj->setUserIndex(kColliderObject);
  int group = cc ? kController : c->isTrigger() ? (rb || CarriedByController(c) ? kBodyTrigger : kTrigger) : kStatic;
  int flags = obj->getCollisionFlags();
  if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  bool fixed = group == kStatic || group == kTrigger;
  flags |= fixed ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
  obj->setCollisionFlags(flags);
  // Static pieces sleep, so resting bodies cost nothing; moving ones never do.
  obj->forceActivationState(fixed ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  obj->setWorldTransform(ShapePose(c));
  if (!fixed) {
    // Filed in the order they came, as if each had gone in at once.
    FileWaiting();
    world.addCollisionObject(obj.get(), group, MaskOf(group));
    KeepBalanced();
  }
  st.group = group;
  st.object = std::move(obj);
  if (fixed) waiting.Add(c, WaitSlotOf);
  if (c->isTrigger()) ++triggerCount;
}

void PhysicsWorld::Impl::Unplace(Collider* c) {
  ColliderState& st = *c->state_;
  if (st.object) {
    if (Fixed(st.group)) RemoveFixed(c);
    else world.removeCollisionObject(st.object.get());
    st.object.reset();
    if (st.group & kAnyTrigger) --triggerCount;
    st.group = 0;
  }
  if (st.body) {
    Rigidbody* rb = st.body;
    auto& parts = rb->state_->parts;
    parts.erase(std::remove(parts.begin(), parts.end(), c), parts.end());
    st.body = nullptr;
    // At once: the compound must not point at a shape that may be freed next.
    RebuildParts(rb);
  }
}

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  c->state_->world = owner;
  c->syncedTransform_ = c->transform();
  c->state_->arrival = ++arrivals;
  colliders.Add(c, [](Collider* x) -> int& { return SlotOf(x); });
  fresh.Add(c, [](Collider* x) -> int& { return FreshSlotOf(x); });
  structureChanged = true;
  if (auto* cc = dynamic_cast<CharacterController*>(c)) controllers.push_back(cc);
  Place(c);
}

void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
  Unplace(c);
  c->state_->world = nullptr;
  colliders.Remove(c, [](Collider* x) -> int& { return SlotOf(x); });
  fresh.Remove(c, [](Collider* x) -> int& { return FreshSlotOf(x); });
  if (auto* cc = dynamic_cast<CharacterController*>(c)) {
    controllers.erase(std::remove(controllers.begin(), controllers.end(), cc), controllers.end());
    cc->insideTriggers().clear();
  }
  // A collider that leaves takes its overlaps with it, without exit messages.
  std::erase_if(triggerPairs, [c](const Pair& p) { return p.first == c || p.second == c; });
  std::erase_if(contactPairs, [c](const Pair& p) { return p.first == c || p.second == c; });
  structureChanged = true;
  for (CharacterController* cc : controllers) std::erase(cc->insideTriggers(), c);
}

void PhysicsWorld::Impl::AddBody(Rigidbody* rb) {
  BodyState& st = *rb->state_;
  st.world = owner;
  btRigidBody::btRigidBodyConstructionInfo info(rb->mass, nullptr, &st.empty, btVector3(1, 1, 1));
  st.body = std::make_unique<btRigidBody>(info);
  st.body->setUserPointer(rb);
  st.body->setUserIndex(kBodyObject);
  st.body->setFlags(st.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  st.body->setWorldTransform(BodyPose(rb));
  st.body->setInterpolationWorldTransform(st.body->getWorldTransform());
  st.body->setLinearVelocity(ToBt(rb->velocity_));
  st.body->setAngularVelocity(ToBt(rb->angularVelocity_));
  st.inWorld = false;
  st.massInWorld = -1;
  bodies.Add(rb, [](Rigidbody* x) -> int& { return SlotOf(x); });
  RebindAround(rb);
  RebuildParts(rb);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* rb) {
  BodyState& st = *rb->state_;
  if (!st.body) return;
  rb->velocity_ = FromBt(st.body->getLinearVelocity());
  rb->angularVelocity_ = FromBt(st.body->getAngularVelocity());
  if (st.inWorld) world.removeRigidBody(st.body.get());
  st.inWorld = false;
  std::vector<Collider*> parts = std::move(st.parts);
  st.parts.clear();
  for (Collider* c : parts) c->state_->body = nullptr;
  st.body->setCollisionShape(&st.empty);
  st.body.reset();
  st.compound.reset();
  bodies.Remove(rb, [](Rigidbody* x) -> int& { return SlotOf(x); });
  for (Collider* c : parts) Place(c);
  RebindAround(rb);
  st.world = nullptr;
}

void PhysicsWorld::Impl::RebindAround(Rigidbody* rb) {
  // The live colliders on the body's object and below it, in the order they came.
  std::vector<Collider*> moved;
  std::vector<Transform*> open{rb->transform()};
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    for (Component* comp : t->gameObject()->components()) {
      auto* c = dynamic_cast<Collider*>(comp);
      if (c && c->state_->world == owner && !dynamic_cast<CharacterController*>(c)) moved.push_back(c);
    }
    open.insert(open.end(), t->children().begin(), t->children().end());
  }
  std::sort(moved.begin(), moved.end(),
            [](const Collider* a, const Collider* b) { return a->state_->arrival < b->state_->arrival; });
  for (Collider* c : moved) {
    Unplace(c);
    Place(c);
  }
}

// ---- keeping the simulation in step with the scene ---------------------------------------------

void PhysicsWorld::Impl::RebuildParts(Rigidbody* rb) {
  BodyState& st = *rb->state_;
  if (st.inWorld) world.removeRigidBody(st.body.get());
  st.inWorld = false;
  {
    // The middle of the parts, each weighted by the volume of its box, in the object's frame.
    Transform* t = rb->transform();
    Vector3 sum, scale = t->lossyScale();
    float total = 0;
    for (Collider* c : st.parts) {
      btVector3 mn, mx;
      c->state_->shape->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 size = mx - mn;
      float v = std::max(size.x() * size.y() * size.z(), 1e-9f);
      sum += FromBt(ShapePose(c).getOrigin()) * v;
      total += v;
    }
    Vector3 local;
    if (total > 0) {
      local = Quaternion::Inverse(t->rotation()) * (sum / total - t->position());
      for (int i = 0; i < 3; ++i) local[i] = std::fabs(scale[i]) > 1e-6f ? local[i] / scale[i] : 0.0f;
    }
    rb->automaticCenter_ = local;
  }
  btTransform pose = BodyPose(rb);
  btTransform inv = pose.inverse();
  st.compound.reset();
  for (Collider* c : st.parts) c->state_->offset = inv * ShapePose(c);
  if (st.parts.empty()) {
    st.body->setCollisionShape(&st.empty);
  } else if (st.parts.size() == 1 && SameTransform(st.parts[0]->state_->offset, btTransform::getIdentity())) {
    // The common single shape centred on the body: no compound, which Bullet handles faster.
    st.body->setCollisionShape(st.parts[0]->state_->shape.get());
  } else {
    st.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(st.parts.size()));
    for (Collider* c : st.parts) st.compound->addChildShape(c->state_->offset, c->state_->shape.get());
    st.body->setCollisionShape(st.compound.get());
  }
  st.partsDirty = false;
  st.massInWorld = -1;
  ApplyBodySettings(rb);
}

void PhysicsWorld::Impl::ApplyBodySettings(Rigidbody* rb) {
  BodyState& st = *rb->state_;
  btRigidBody* body = st.body.get();
  bool kinematic = rb->isKinematic_;
  float mass = std::max(rb->mass, 1e-6f);
  if (st.inWorld && kinematic == st.kinematicInWorld && mass == st.massInWorld &&
      rb->freezeRotation == st.freezeInWorld && rb->centerOfMassInUse() == st.comInWorld)
    return;
  if (st.inWorld) world.removeRigidBody(body);
  st.inWorld = false;
  if (!(rb->centerOfMassInUse() == st.comInWorld)) {
    // The body's origin is its centre of mass: move the shapes to match.
    st.comInWorld = rb->centerOfMassInUse();
    body->setWorldTransform(BodyPose(rb));
    RebuildParts(rb);  // comes back here to put the body in the world
    return;
  }
  int flags = body->getCollisionFlags();
  if (kinematic) {
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    if (st.kinematicInWorld) {
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
    }
    btVector3 inertia(0, 0, 0);
    if (!st.parts.empty()) body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
    body->setMassProps(mass, inertia);
    body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  body->setAngularFactor(rb->freezeRotation ? 0.0f : 1.0f);
  body->updateInertiaTensor();
  body->setInterpolationWorldTransform(body->getWorldTransform());
  int group = kinematic ? kKinematic : kDynamic;
  FileWaiting();
  world.addRigidBody(body, group, MaskOf(group));
  KeepBalanced();
  st.inWorld = true;
  st.kinematicInWorld = kinematic;
  st.massInWorld = mass;
  st.freezeInWorld = rb->freezeRotation;
}

void PhysicsWorld::Impl::SyncBody(Rigidbody* rb) {
  BodyState& st = *rb->state_;
  if (st.partsDirty) RebuildParts(rb);
  else ApplyBodySettings(rb);
  btRigidBody* body = st.body.get();
  Transform* t = rb->transform();
  // A kinematic body sent somewhere travels there in the step (and pushes what it meets); one
  // whose transform is set jumps there.
  bool travels = false;
  if (st.hasMoveTarget || st.hasRotationTarget) {
    if (st.hasMoveTarget) t->setPosition(st.moveTarget);
    if (st.hasRotationTarget) t->setRotation(st.rotationTarget);
    st.hasMoveTarget = st.hasRotationTarget = false;
    travels = rb->isKinematic_;
  }
  if (!t->hasChanged) return;
  btTransform pose = BodyPose(rb);
  if (SameTransform(pose, body->getWorldTransform())) return;
  body->setWorldTransform(pose);
  if (!travels) body->setInterpolationWorldTransform(pose);
  if (!rb->isKinematic_) body->activate(true);
  world.updateSingleAabb(body);
}

void PhysicsWorld::Impl::SyncCollider(Collider* c, bool checkShape) {
  ColliderState& st = *c->state_;
  Transform* t = c->syncedTransform_;
  if ((checkShape && !(c->builtKey_ == c->shapeKey())) || t->hasChanged) {
    if (ShapeOutOfDate(c)) {
      Unplace(c);
      BuildShape(c);
      Place(c);
      return;
    }
  }
  if (!t->hasChanged) return;
  if (t->parent() != st.parent && !dynamic_cast<CharacterController*>(c)) {
    // Moved under another parent: it may belong to another body now.
    Unplace(c);
    Place(c);
    return;
  }
  if (st.object) {
    btTransform pose = ShapePose(c);
    if (SameTransform(pose, st.object->getWorldTransform())) return;
    st.object->setWorldTransform(pose);
    if (st.waitSlot >= 0) return;  // filed where it is now
    world.updateSingleAabb(st.object.get());
    if (st.group == kStatic) {
      // Moved static geometry: bodies resting on it must notice.
      btVector3 mn, mx;
      st.object->getCollisionShape()->getAabb(pose, mn, mx);
      WakeBodiesIn(mn, mx);
    }
  } else if (st.body) {
    BodyState& bs = *st.body->state_;
    if (bs.partsDirty) return;  // rebuilt with fresh offsets anyway
    if (t == st.body->transform()) return;  // on the body's own object: the offset is in the key
    btTransform offset = BodyPose(st.body).inverse() * ShapePose(c);
    if (SameTransform(offset, st.offset)) return;
    st.offset = offset;
    if (!bs.compound) {
      bs.partsDirty = true;  // may need a compound now; rebuilt before the sync ends
      return;
    }
    auto it = std::find(bs.parts.begin(), bs.parts.end(), c);
    bs.compound->updateChildTransform(static_cast<int>(it - bs.parts.begin()), offset, true);
    world.updateSingleAabb(bs.body.get());
  }
}

void PhysicsWorld::Impl::SyncAll(bool checkShapes) {
  const std::vector<Rigidbody*>& bs = bodies.items();
  const std::vector<Collider*>& cs = colliders.items();
  for (size_t i = 0; i < bs.size(); ++i)
    if (bs[i]) SyncBody(bs[i]);
  // Most colliders neither moved nor changed size: this walk is the whole of their cost, so it
  // reaches ahead for the memory it will read.
  // With no transform changed since the last sync every collider is where its transform says,
  // and only the size fields need a look.
  const bool anyMoved = syncedChanges != Transform::changeCount() || structureChanged;
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < std::min(cs.size(), kAhead); ++i) __builtin_prefetch(cs[i]);
  for (size_t i = 0; i < cs.size(); ++i) {
    if (i + kAhead < cs.size()) {
      __builtin_prefetch(cs[i + kAhead]);
      Collider* soon = cs[i + kAhead / 2];
      if (anyMoved && soon) __builtin_prefetch(soon->syncedTransform_);
    }
    Collider* c = cs[i];
    if (!c) continue;
    Transform* t = c->syncedTransform_;
    if (anyMoved && t->hasChanged) moved.push_back(t);
    else if (!checkShapes || c->builtKey_ == c->shapeKey()) continue;
    SyncCollider(c, checkShapes);
  }
  for (Rigidbody* rb : bs)
    if (rb && rb->state_->partsDirty) RebuildParts(rb);
  FileWaiting();  // after the walk, which may have made their shapes again
  for (Transform* t : moved) t->hasChanged = false;
  moved.clear();
  for (Rigidbody* rb : bs)
    if (rb) rb->transform()->hasChanged = false;
  syncedChanges = Transform::changeCount();
  structureChanged = false;
}

void PhysicsWorld::Impl::Sync() {
  // Queries come often and mostly between changes: skip the walk when nothing moved.
  if (syncedChanges == Transform::changeCount() && !structureChanged) {
    FileWaiting();
    return;
  }
  const std::vector<Collider*>& fs = fresh.items();
  for (size_t i = 0; i < fs.size(); ++i)
    if (fs[i]) SyncCollider(fs[i], true);
  SyncAll(false);
}

void PhysicsWorld::Impl::Step() {
  const float dt = Time::fixedDeltaTime();
  // Size and shape fields are plain values: look at them once a step.
  SyncAll(true);
  for (Collider* c : fresh.items())
    if (c) c->state_->freshSlot = -1;
  fresh.Clear();

  for (SpringJoint* j : joints) j->ApplyForces();
  const btVector3 g = ToBt(Physics::gravity());
  for (Rigidbody* rb : bodies.items()) {
    if (!rb) continue;
    btRigidBody* b = rb->state_->body.get();
    if (rb->isKinematic_ || !rb->state_->inWorld) continue;
    b->setGravity(rb->useGravity ? g : btVector3(0, 0, 0));
    if (!b->isActive()) continue;
    if (rb->drag > 0) b->setLinearVelocity(b->getLinearVelocity() * (1.0f / (1.0f + rb->drag * dt)));
    if (rb->angularDrag > 0)
      b->setAngularVelocity(b->getAngularVelocity() * (1.0f / (1.0f + rb->angularDrag * dt)));
  }
  for (Rigidbody* rb : bodies.items())
    if (rb) rb->state_->stepVelocity = FromBt(rb->state_->body->getLinearVelocity());
  // No sub-steps: exactly one step of the fixed time.
  world.stepSimulation(dt, 0, dt);
  KeepBalanced();  // the step files resting pieces in the other tree
  WriteBack();
  ReportPairs();
  // Messages may destroy controllers: hold them by handle.
  std::vector<Ref<CharacterController>> live(controllers.begin(), controllers.end());
  for (Ref<CharacterController>& cc : live)
    if (cc && (triggerCount > 0 || !cc->insideTriggers().empty())) UpdateControllerTriggers(*this, cc.get(), nullptr);
}

void PhysicsWorld::Impl::WriteBack() {
  // A body alone on its object, with no parent and nothing below, is fully in step once written
  // back; if all the moves since the last sync are such, the next query need not walk.
  const bool wasSynced = syncedChanges == Transform::changeCount() && !structureChanged;
  bool selfContained = true;
  for (Rigidbody* rb : bodies.items()) {
    if (!rb) continue;
    BodyState& st = *rb->state_;
    if (rb->isKinematic_ || !st.inWorld || !st.body->isActive()) continue;
    const btTransform& tr = st.body->getWorldTransform();
    Transform* t = rb->transform();
    Quaternion r = FromBt(tr.getRotation());
    t->setRotation(r);
    t->setPosition(FromBt(tr.getOrigin()) - r * Vector3::Scale(rb->centerOfMassInUse(), t->lossyScale()));
    // hasChanged stays set: triggers riding on the body follow it at the next sync.
    if (wasSynced && selfContained) selfContained = OnlyParts(rb);
  }
  if (wasSynced && selfContained) syncedChanges = Transform::changeCount();
}

bool PhysicsWorld::Impl::OnlyParts(const Rigidbody* rb) const {
  const Transform* t = rb->transform();
  if (t->parent() || t->childCount() > 0) return false;
  for (Component* comp : rb->gameObject()->components())
    if (auto* c = dynamic_cast<Collider*>(comp); c && c->state_->world && c->state_->body != rb) return false;
  return true;
}

Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int part) const {
  if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  const auto& parts = static_cast<Rigidbody*>(o->getUserPointer())->state_->parts;
  if (parts.empty()) return nullptr;
  if (parts.size() == 1) return parts[0];
  return part >= 0 && part < static_cast<int>(parts.size()) ? parts[part] : parts[0];
}

void PhysicsWorld::Impl::ReportPairs() {
  struct NewContact {
    Ref<Collider> a, b;
    Collision forA, forB;
  };
  std::vector<Pair> nowTriggers, nowContacts;
  auto contains = [](const std::vector<Pair>& sorted, const Pair& p) {
    return std::binary_search(sorted.begin(), sorted.end(), p);
  };
  std::vector<NewContact> contacts;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    const bool trigger = ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    const float limit = trigger ? 0.0f : kContactSlop;
    int first = -1;
    for (int k = 0; k < m->getNumContacts() && first < 0; ++k)
      if (m->getContactPoint(k).getDistance() < limit) first = k;
    if (first < 0) continue;
    const btManifoldPoint& p0 = m->getContactPoint(first);
    Collider* ca = ColliderOf(a, p0.m_index0);
    Collider* cb = ColliderOf(b, p0.m_index1);
    if (!ca || !cb || ca == cb) continue;
    Rigidbody* ra = ca->attachedRigidbody();
    if (ra && ra == cb->attachedRigidbody()) continue;
    Pair key = Ordered(ca, cb);
    if (trigger) {
      nowTriggers.push_back(key);
      continue;
    }
    nowContacts.push_back(key);
    if (contains(contactPairs, key)) continue;
    // A pair can own several manifolds (compound parts): report it once.
    if (std::any_of(contacts.begin(), contacts.end(), [&](const NewContact& nc) {
          return Ordered(nc.a.get(), nc.b.get()) == key;
        }))
      continue;
    NewContact nc{Ref<Collider>(ca), Ref<Collider>(cb), {}, {}};
    auto describe = [](Collision& out, Collider* other) {
      out.collider = other;
      out.rigidbody = other->attachedRigidbody();
      out.gameObject = other->gameObject();
      out.transform = other->transform();
    };
    describe(nc.forA, cb);
    describe(nc.forB, ca);
    Vector3 va = VelocityOf(ca), vb = VelocityOf(cb);
    nc.forA.relativeVelocity = vb - va;
    nc.forB.relativeVelocity = va - vb;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() >= limit) continue;
      Vector3 normalOnB = FromBt(p.m_normalWorldOnB);  // points from b toward a
      // Each side is told the point on the other's surface.
      nc.forA.contacts.push_back({FromBt(p.getPositionWorldOnB()), normalOnB, ca, cb, p.getDistance()});
      nc.forB.contacts.push_back({FromBt(p.getPositionWorldOnA()), -normalOnB, cb, ca, p.getDistance()});
    }
    contacts.push_back(std::move(nc));
  }
  auto settle = [](std::vector<Pair>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  settle(nowTriggers);
  settle(nowContacts);
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered, exited;
  for (const Pair& p : nowTriggers)
    if (!contains(triggerPairs, p)) entered.emplace_back(p.first, p.second);
  for (const Pair& p : triggerPairs)
    if (!contains(nowTriggers, p)) exited.emplace_back(p.first, p.second);
  triggerPairs = std::move(nowTriggers);
  contactPairs = std::move(nowContacts);

  auto deliver = [](auto& list, bool enter) {
    for (auto& [a, b] : list) {
      if (a && b) SendTriggerMessage(a.get(), b.get(), enter);
      if (a && b) SendTriggerMessage(b.get(), a.get(), enter);
    }
  };
  deliver(exited, false);
  deliver(entered, true);
  for (NewContact& nc : contacts) {
    for (int side = 0; side < 2; ++side) {
      Ref<Collider>& self = side == 0 ? nc.a : nc.b;
      Ref<Collider>& other = side == 0 ? nc.b : nc.a;
      if (!self || !other) continue;
      const Collision& info = side == 0 ? nc.forA : nc.forB;
      ForEachScript(self->gameObject(), Message::OnCollisionEnter, [&](ScriptComponent* s) {
        if (self && other) Engine::Guard(s, "OnCollisionEnter", [s, &info] { s->OnCollisionEnter(info); });
      });
    }
  }
}

}  // namespace engine
