#pragma once
// The simulation's own types: Bullet objects behind the physics components. Only the physics
// sources include this.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
class SpringJoint;

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform Pose(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

namespace detail {

// Broadphase categories; each names what it may pair with.
enum Group : int {
  kStatic = 1 << 6,       // non-trigger colliders without a body
  kDynamic = 1 << 7,
  kKinematic = 1 << 8,
  kTrigger = 1 << 9,      // triggers without a body
  kBodyTrigger = 1 << 10, // triggers on a body
  kController = 1 << 11,
  kAnyTrigger = kTrigger | kBodyTrigger,
  kSolid = kStatic | kDynamic | kKinematic | kController,
};
int MaskOf(int group);

enum UserKind : int { kColliderObject = 1, kBodyObject = 2 };

struct ColliderState {
  PhysicsWorld* world = nullptr;
  int slot = -1;           // place in the world's list of colliders
  int freshSlot = -1;      // place in its list of colliders added since the last step
  int waitSlot = -1;       // place in the list of fixed colliders not yet in the broadphase
  uint64_t arrival = 0;    // when it joined: the world's lists keep this order
  Transform* parent = nullptr;     // the transform's parent when placed: a new one may mean a new body
  std::unique_ptr<btCollisionShape> shape;
  // Data the shape points into.
  std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::vector<float> heights;
  // Set when the collider stands alone (static, trigger or controller).
  std::unique_ptr<btCollisionObject> object;
  int group = 0;
  // Set when the collider is a part of a body's compound shape.
  Rigidbody* body = nullptr;
  btTransform offset = btTransform::getIdentity();  // in the body's frame
  Vector3 scale = Vector3::one();
};

struct BodyState {
  PhysicsWorld* world = nullptr;
  int slot = -1;  // place in the world's list of bodies
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<Collider*> parts;  // compound children, in order
  bool partsDirty = true;
  bool inWorld = false;
  bool kinematicInWorld = false;
  float massInWorld = -1;
  Vector3 comInWorld;
  bool freezeInWorld = false;
  bool hasMoveTarget = false, hasRotationTarget = false;
  Vector3 moveTarget;
  Vector3 stepVelocity;  // before the last step's contacts
  Quaternion rotationTarget;
};

// Bullet's world, with removal of a body that does not search the list of moving bodies: each
// body keeps its place in that list in its third user index. The list changes exactly as under
// Bullet's own removal (the last entry takes the removed one's place).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
};

// Pointers in the order they came, with removal in constant time: a removed entry leaves a hole
// that walks skip, and the holes are squeezed out once they make up half the list. Each entry's
// place is kept in the int `slotOf` returns.
template <class T>
class Roster {
 public:
  template <class SlotOf>
  void Add(T* item, SlotOf slotOf) {
    slotOf(item) = static_cast<int>(items_.size());
    items_.push_back(item);
  }
  template <class SlotOf>
  void Remove(T* item, SlotOf slotOf) {
    int& slot = slotOf(item);
    if (slot < 0) return;
    items_[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    if (++holes_ * 2 < items_.size()) return;
    size_t kept = 0;
    for (T* t : items_)
      if (t) {
        slotOf(t) = static_cast<int>(kept);
        items_[kept++] = t;
      }
    items_.resize(kept);
    holes_ = 0;
  }
  void Clear() {
    items_.clear();
    holes_ = 0;
  }
  // Entries may be null (holes); a walk that may add entries goes by index.
  const std::vector<T*>& items() const { return items_; }
  size_t size() const { return items_.size() - holes_; }

 private:
  std::vector<T*> items_;
  size_t holes_ = 0;
};

}  // namespace detail

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  PhysicsWorld* owner = nullptr;

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  detail::Roster<Collider> colliders;  // live, in the order they came
  detail::Roster<Rigidbody> bodies;
  uint64_t arrivals = 0;
  std::vector<CharacterController*> controllers;
  std::vector<SpringJoint*> joints;
  int triggerCount = 0;

  using Pair = std::pair<Collider*, Collider*>;  // lower address first
  std::vector<Pair> triggerPairs;  // sorted
  std::vector<Pair> contactPairs;  // sorted
  uint64_t syncedChanges = ~0ull;  // Transform::changeCount() at the last full sync
  bool structureChanged = true;    // a body's parts changed since then
  // Colliders added since the last step: their size fields are usually set just after adding,
  // so queries look at those too.
  detail::Roster<Collider> fresh;
  std::vector<Transform*> moved;  // scratch for a sync: transforms whose change it has taken in

  // Components joining and leaving.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  // Puts a collider where it belongs now: alone, or in its body.
  void Place(Collider* c);
  void Unplace(Collider* c);
  void RebindAround(Rigidbody* rb);
  // Static geometry and static triggers live in the broadphase alone, outside Bullet's list of
  // objects, so the step's walks over that list do not visit them. They wait to be filed there
  // until the world is next used (a query, a step, another object filed): a collider whose
  // Rigidbody comes just after it (a box made, then given its body) is filed once, in its body,
  // instead of being filed as static and taken out again.
  void AddFixed(btCollisionObject* obj, int group);
  void RemoveFixed(Collider* c);
  void FileWaiting();
  detail::Roster<Collider> waiting;
  void WakeBodiesIn(const btVector3& mn, const btVector3& mx);
  // The broadphase trees grow one leaf at a time, and leaves added in a regular order (a scene's
  // geometry, row by row) make them deep and every insert and step slow. Each tree is rebuilt
  // balanced whenever it has doubled since it last was, so a load costs n log n in all.
  void KeepBalanced();
  int balancedLeaves[2] = {0, 0};

  void Sync();
  void SyncAll(bool checkShapes);
  void SyncCollider(Collider* c, bool force);
  void SyncBody(Rigidbody* rb);
  void RebuildParts(Rigidbody* rb);
  void ApplyBodySettings(Rigidbody* rb);
  void Step();
  void WriteBack();
  // Whether a body's object holds nothing the physics must follow but the body's own parts.
  bool OnlyParts(const Rigidbody* rb) const;
  void ReportPairs();

  // World pose of a collider's shape from its transform.
  static btTransform ShapePose(const Collider* c);
  Collider* ColliderOf(const btCollisionObject* o, int part) const;
  bool ShapeOutOfDate(const Collider* c) const;
  void BuildShape(Collider* c);
};

namespace detail {
btTransform BodyPose(const Rigidbody* rb);
}

// Enter and exit messages for what a controller's capsule overlaps now, counting `swept` (the
// triggers its last motion passed through) as entered even if it has left them again. `among`,
// when given, holds every trigger proxy whose leaf meets the capsule, in broadphase order.
void UpdateControllerTriggers(PhysicsWorld::Impl& w, CharacterController* cc,
                              const std::vector<Collider*>* swept,
                              const std::vector<btBroadphaseProxy*>* among = nullptr);

// Rays against solid colliders, without bringing the world up to date first: the nearest hit, or
// every hit nearest first. `among`, when given, holds every broadphase proxy the ray can reach,
// in broadphase order; only those are tested.
bool CastNearest(PhysicsWorld::Impl& w, const Vector3& origin, const Vector3& direction, float maxDistance,
                 int layerMask, RaycastHit* hit, const std::vector<btBroadphaseProxy*>* among);
std::vector<RaycastHit> CastAll(PhysicsWorld::Impl& w, const Vector3& origin, const Vector3& direction,
                                float maxDistance, int layerMask);

// A character controller takes no part with the bodies it carries: rigid bodies on its own object
// or below it (a model that falls off at a crash, a prop in hand) neither block it, nor are pushed
// by it, nor trigger it. `other` is a broadphase proxy or a collider met by a query.
bool CarriedBy(const btBroadphaseProxy* other, const btCollisionObject* controller);
bool CarriedBy(const Collider* other, const btCollisionObject* controller);

// Scripts of an object get a physics message, each guarded.
void SendTriggerMessage(Collider* receiver, Collider* other, bool enter);

}  // namespace engine
