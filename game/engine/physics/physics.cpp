#include "engine/physics/physics.h"

#include <algorithm>

#include "engine/physics/bullet_bridge.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using namespace detail;

namespace {

// Rays are cut off here rather than running to infinity.
constexpr float kMaxRayLength = 1e5f;

class RayQuery final : public btCollisionWorld::RayResultCallback {
 public:
  RayQuery(const PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, int mask, bool all)
      : w_(w), from_(from), to_(to), mask_(mask), all_(all) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (proxy->m_collisionFilterGroup & kSolid) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = w_.ColliderOf(r.m_collisionObject, part);
    if (!c || !(mask_ & (1 << (c->gameObject()->layer & 31)))) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    btVector3 dir = to_ - from_;
    if (n.dot(dir) > 0) n = -n;
    RaycastHit h;
    h.point = FromBt(from_.lerp(to_, r.m_hitFraction));
    h.normal = FromBt(n.normalized());
    h.distance = r.m_hitFraction * dir.length();
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.transform = h.rigidbody ? h.rigidbody->transform() : c->transform();
    m_collisionObject = r.m_collisionObject;
    if (all_) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    hits.assign(1, h);
    return r.m_hitFraction;
  }
  std::vector<RaycastHit> hits;

 private:
  const PhysicsWorld::Impl& w_;
  btVector3 from_, to_;
  int mask_;
  bool all_;
};

PhysicsWorld::Impl* ReadyWorld() {
  PhysicsWorld* w = PhysicsWorld::Find();
  if (!w) return nullptr;
  w->Sync();
  return &w->impl();
}

std::vector<RaycastHit> Cast(const Vector3& origin, const Vector3& direction, float maxDistance, int mask, bool all) {
  PhysicsWorld::Impl* w = ReadyWorld();
  Vector3 dir = direction.normalized();
  if (!w || dir == Vector3::zero() || !(maxDistance > 0)) return {};
  float len = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  RayQuery q(*w, from, to, mask, all);
  w->world.rayTest(from, to, q);
  if (all) {
    std::sort(q.hits.begin(), q.hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // A compound body can answer once per part; keep one hit per collider.
    std::vector<RaycastHit> unique;
    for (const RaycastHit& h : q.hits)
      if (std::none_of(unique.begin(), unique.end(), [&](const RaycastHit& u) { return u.collider == h.collider; }))
        unique.push_back(h);
    return unique;
  }
  return std::move(q.hits);
}

class SphereOverlap final : public btCollisionWorld::ContactResultCallback {
 public:
  SphereOverlap(const PhysicsWorld::Impl& w, const btCollisionObject* probe, int mask) : w_(w), probe_(probe), mask_(mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (proxy->m_collisionFilterGroup & kSolid) != 0;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int index0,
                           const btCollisionObjectWrapper* b, int, int index1) override {
    bool probeIsA = a->getCollisionObject() == probe_;
    Collider* c = w_.ColliderOf(probeIsA ? b->getCollisionObject() : a->getCollisionObject(), probeIsA ? index1 : index0);
    (void)cp;
    if (c && (mask_ & (1 << (c->gameObject()->layer & 31))) && std::find(found.begin(), found.end(), c) == found.end())
      found.push_back(c);
    return 0;
  }
  std::vector<Collider*> found;

 private:
  const PhysicsWorld::Impl& w_;
  const btCollisionObject* probe_;
  int mask_;
};

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance, int layerMask) {
  std::vector<RaycastHit> hits = Cast(origin, direction, maxDistance, layerMask, false);
  if (hits.empty()) return false;
  if (hit) *hit = hits.front();
  return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit* hit, int layerMask) {
  Vector3 d = end - start;
  float len = d.magnitude();
  if (len <= 0) return false;
  return Raycast(start, d / len, hit, len, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask) {
  return Cast(origin, direction, maxDistance, layerMask, true);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask) {
  PhysicsWorld::Impl* w = ReadyWorld();
  if (!w || !(radius > 0)) return {};
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  SphereOverlap cb(*w, &probe, layerMask);
  w->world.contactTest(&probe, cb);
  return cb.found;
}

}  // namespace engine
