#pragma once
// The simulation's own types: Bullet objects behind the physics components. Only the physics
// sources include this.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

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
  Transform* transform = nullptr;  // cached while live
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
  ShapeKey key;
  Vector3 scale = Vector3::one();
};

struct BodyState {
  PhysicsWorld* world = nullptr;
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

}  // namespace detail

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  PhysicsWorld* owner = nullptr;

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<Collider*> colliders;  // live, in the order they came
  std::vector<Rigidbody*> bodies;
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
  std::vector<Collider*> fresh;

  // Components joining and leaving.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  // Puts a collider where it belongs now: alone, or in its body.
  void Place(Collider* c);
  void Unplace(Collider* c);
  void RebindAround(Rigidbody* rb);

  void Sync();
  void SyncAll(bool checkShapes);
  void SyncCollider(Collider* c, bool force);
  void SyncBody(Rigidbody* rb);
  void RebuildParts(Rigidbody* rb);
  void ApplyBodySettings(Rigidbody* rb);
  void Step();
  void WriteBack();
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
// triggers its last motion passed through) as entered even if it has left them again.
void UpdateControllerTriggers(PhysicsWorld::Impl& w, CharacterController* cc,
                              const std::vector<Collider*>* swept);

// A character controller takes no part with the bodies it carries: rigid bodies on its own object
// or below it (a model that falls off at a crash, a prop in hand) neither block it, nor are pushed
// by it, nor trigger it. `other` is a broadphase proxy or a collider met by a query.
bool CarriedBy(const btBroadphaseProxy* other, const btCollisionObject* controller);
bool CarriedBy(const Collider* other, const btCollisionObject* controller);

// Scripts of an object get a physics message, each guarded.
void SendTriggerMessage(Collider* receiver, Collider* other, bool enter);

}  // namespace engine
