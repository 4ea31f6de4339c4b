/*
 * Answers ray and sphere queries against the physics world. A cast becomes a segment in RayEnds,
 * RayWalker finds the shapes along it, and RayQuery filters the hits and turns them into
 * RaycastHit. Until that last step a place on the ray is a fraction of the segment, 0 at its start
 * and 1 at its end. The Physics methods bring the world up to date through ReadyWorld first;
 * CastNearest and CastAll use the world as they are given it.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_bridge.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/core/debug.h"

namespace engine {

using namespace detail;

namespace {

// Rays are cut off here rather than running to infinity.
constexpr float kMaxRayLength = 1e5f;

// Receives hits both from Bullet's ray test and from RayWalker's own. In nearest mode
// m_closestHitFraction shrinks with each accepted hit, so farther shapes drop out; in all mode it
// stays at 1 and nothing is cut short.
class RayQuery final : public btCollisionWorld::RayResultCallback {
 public:
  RayQuery(const PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, int mask, bool all)
      : w_(w), from_(from), to_(to), mask_(mask), all_(all) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (proxy->m_collisionFilterGroup & kSolid) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // The part index lets ColliderOf pick one collider out of a body made of several; -1 means the
    // hit carries no part.
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = w_.ColliderOf(r.m_collisionObject, part);
    // A filtered hit returns the fraction unchanged, so the ray passes through and can still hit
    // what lies behind. Layer 2 tests bit 4, which kDefaultRaycastLayers leaves clear.
    if (!c || !(mask_ & (1 << (c->gameObject()->layer & 31)))) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    btVector3 dir = to_ - from_;
    // The normal is turned to face the ray's start, so a triangle struck from behind also reports
    // the side the ray came from.
    if (n.dot(dir) > 0) n = -n;
    RaycastHit h;
    h.point = FromBt(from_.lerp(to_, r.m_hitFraction));
    h.normal = FromBt(n.normalized());
    // A fraction of 0.25 on a 40-unit segment gives a distance of 10.
    h.distance = r.m_hitFraction * dir.length();
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.transform = h.rigidbody ? h.rigidbody->transform() : c->transform();
    // hasHit() tests this pointer, so it must be set in both modes, and only after the filters
    // above.
    m_collisionObject = r.m_collisionObject;
    if (all_) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    nearest = h;
    return r.m_hitFraction;
  }
  std::vector<RaycastHit> hits;  // every hit, when asked for all
  RaycastHit nearest;            // otherwise the nearest so far

 private:
  const PhysicsWorld::Impl& w_;
  btVector3 from_, to_;
  int mask_;
  bool all_;
};

// Walks the broadphase along the ray; boxes and spheres standing alone (most level geometry) are
// cut exactly here, anything else goes to Bullet's general ray test.
class RayWalker final : public btBroadphaseRayCallback {
 public:
  RayWalker(const btVector3& from, const btVector3& to, RayQuery& q) : from_(from), to_(to), q_(q) {
    btVector3 d = to - from;
    for (int i = 0; i < 3; ++i) {
      // The direction is not normalised, so box tests with this inverse yield fractions of the
      // segment; that is why m_lambda_max is 1. A zero component gets a huge inverse instead of a
      // division by zero.
      m_rayDirectionInverse[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1 / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = 1;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // Nothing can be nearer than a hit at fraction 0.
    if (q_.m_closestHitFraction == 0) return false;
    if (!q_.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& pose = obj->getWorldTransform();
    float t;
    btVector3 n;
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        if (RayBox(pose, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, n)) Report(obj, t, n);
        break;
      case SPHERE_SHAPE_PROXYTYPE:
        if (RaySphere(pose.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius(), t, n)) Report(obj, t, n);
        break;
      default:
        // The general test reports straight into q_, which applies the same filters. The rotations
        // are identity because a ray has only a position at each end.
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                        btTransform(btQuaternion::getIdentity(), to_), obj, shape, pose, q_);
    }
    return true;
  }

 private:
  void Report(const btCollisionObject* obj, float t, const btVector3& n) {
    // addSingleResult overwrites the nearest hit without comparing, so farther hits must be
    // stopped here.
    if (t >= q_.m_closestHitFraction) return;
    btCollisionWorld::LocalRayResult r(obj, nullptr, n, t);
    q_.addSingleResult(r, true);
  }
  // Rays starting inside a shape do not hit it, as in Bullet's own test.
  bool RayBox(const btTransform& pose, const btVector3& half, float& t, btVector3& n) const {
    // Works in the box's own frame, where its faces lie at plus and minus half on each axis. The
    // ray is inside the box between the last slab entered and the first one left. With half 1 at
    // the origin and a ray from x = -5 to 5, x gives a = 4/10 and b = 6/10, so t is 0.4 and the
    // local normal is -x.
    btVector3 o = pose.invXform(from_);
    btVector3 d = pose.getBasis().transpose() * (to_ - from_);
    float enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        // A ray parallel to these faces either misses the box outright or is not limited by this
        // axis.
        if (o[i] < -half[i] || o[i] > half[i]) return false;
        continue;
      }
      float a = (-half[i] - o[i]) / d[i], b = (half[i] - o[i]) / d[i];
      if (a > b) std::swap(a, b);
      if (a > enter) {
        enter = a;
        axis = i;
      }
      leave = std::min(leave, b);
      if (enter > leave) return false;
    }
    // A negative enter means the ray starts inside the box or past it; above 1, the box lies
    // beyond the ray's end.
    if (axis < 0 || enter < 0 || enter > 1) return false;
    btVector3 local(0, 0, 0);
    local[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    n = pose.getBasis() * local;
    t = enter;
    return true;
  }
  bool RaySphere(const btVector3& c, float radius, float& t, btVector3& n) const {
    btVector3 d = to_ - from_, m = from_ - c;
    // Solves a*t*t + 2*b*t + k = 0 for the nearer root. For radius 1 at the origin and a ray from
    // x = -5 to 5, a = 100, b = -50, k = 24 and disc = 100, so t = (50 - 10) / 100 = 0.4.
    float a = d.dot(d), b = m.dot(d), k = m.dot(m) - radius * radius;
    if (k <= 0) return false;
    float disc = b * b - a * k;
    // A negative disc is a line that misses the sphere; a positive b is a ray heading away from
    // it.
    if (disc < 0 || b > 0) return false;
    t = (-b - std::sqrt(disc)) / a;
    if (t < 0 || t > 1) return false;
    n = (from_ + d * t - c) / radius;
    return true;
  }

  btVector3 from_, to_;
  RayQuery& q_;
};

// Syncing here lets a query see transforms moved since the last step. Null when there is no world,
// which callers treat as nothing hit.
PhysicsWorld::Impl* ReadyWorld() {
  PhysicsWorld* w = PhysicsWorld::Find();
  if (!w) return nullptr;
  w->Sync();
  return &w->impl();
}

// Gathers the colliders touching the probe. Bullet calls back once per contact point, so the same
// collider can arrive many times and is kept once.
class SphereOverlap final : public btCollisionWorld::ContactResultCallback {
 public:
  SphereOverlap(const PhysicsWorld::Impl& w, const btCollisionObject* probe, int mask) : w_(w), probe_(probe), mask_(mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (proxy->m_collisionFilterGroup & kSolid) != 0;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int index0,
                           const btCollisionObjectWrapper* b, int, int index1) override {
    // The probe may come as either side of the pair, so the other object and its part index must
    // be taken from the same side.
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

namespace {
// Walks the ray through the broadphase, or through `among` alone with the broadphase's own test
// on each leaf and in its order.
void Walk(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, RayQuery& q,
          const std::vector<btBroadphaseProxy*>* among) {
  RayWalker walker(from, to, q);
  if (!among) {
    w.broadphase.rayTest(from, to, walker);
    return;
  }
  for (btBroadphaseProxy* p : *among) {
    const btDbvtVolume& v = static_cast<const btDbvtProxy*>(p)->leaf->volume;
    btVector3 bounds[2] = {v.Mins(), v.Maxs()};
    btScalar tmin = 1;
    if (btRayAabb2(from, walker.m_rayDirectionInverse, walker.m_signs, bounds, tmin, 0, walker.m_lambda_max))
      walker.process(p);
  }
}

// Fails on a zero direction and on a distance that is zero, negative or NaN. The cut-off also
// turns the default infinite distance into finite coordinates.
bool RayEnds(const Vector3& origin, const Vector3& direction, float maxDistance, btVector3& from, btVector3& to) {
  Vector3 dir = direction.normalized();
  if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
  float len = std::min(maxDistance, kMaxRayLength);
  from = ToBt(origin);
  to = ToBt(origin + dir * len);
  return true;
}
}  // namespace

// `hit` may be null and is left untouched on a miss. A null `among` searches the whole broadphase.
bool CastNearest(PhysicsWorld::Impl& w, const Vector3& origin, const Vector3& direction, float maxDistance,
                 int mask, RaycastHit* hit, const std::vector<btBroadphaseProxy*>* among) {
  btVector3 from, to;
  if (!RayEnds(origin, direction, maxDistance, from, to)) return false;
  RayQuery q(w, from, to, mask, false);
  Walk(w, from, to, q, among);
  if (!q.hasHit()) return false;
  if (hit) *hit = q.nearest;
  return true;
}

std::vector<RaycastHit> CastAll(PhysicsWorld::Impl& w, const Vector3& origin, const Vector3& direction,
                                float maxDistance, int mask) {
  btVector3 from, to;
  if (!RayEnds(origin, direction, maxDistance, from, to)) return {};
  RayQuery q(w, from, to, mask, true);
  Walk(w, from, to, q, nullptr);
  // Sorting must come before the duplicates are dropped, so that the hit kept for a collider is
  // its nearest: A at 2, B at 3, A at 5 becomes A at 2, B at 3.
  std::sort(q.hits.begin(), q.hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  // A compound body can answer once per part; keep one hit per collider.
  std::vector<RaycastHit> unique;
  for (const RaycastHit& h : q.hits)
    if (std::none_of(unique.begin(), unique.end(), [&](const RaycastHit& u) { return u.collider == h.collider; }))
      unique.push_back(h);
  return unique;
}

namespace {
// While debug drawing is on, each cast a script makes is drawn: to its farthest hit, or as far
// as it reaches.
void ShowCast(const Vector3& origin, const Vector3& direction, float maxDistance, const RaycastHit* farthest) {
  constexpr float kLongest = 1000;  // an endless ray is drawn this far
  Debug::RecordCast(origin, farthest ? farthest->point : origin + direction.normalized() * std::min(maxDistance, kLongest),
                    farthest != nullptr);
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance, int layerMask) {
  PhysicsWorld::Impl* w = ReadyWorld();
  if (!Debug::enabled()) return w && CastNearest(*w, origin, direction, maxDistance, layerMask, hit, nullptr);
  // A local hit is used so the cast can be drawn to its end point even when the caller passed no
  // `hit`.
  RaycastHit nearest;
  const bool found = w && CastNearest(*w, origin, direction, maxDistance, layerMask, &nearest, nullptr);
  ShowCast(origin, direction, maxDistance, found ? &nearest : nullptr);
  if (found && hit) *hit = nearest;
  return found;
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit* hit, int layerMask) {
  Vector3 d = end - start;
  float len = d.magnitude();
  // Equal end points give no direction, and the division below needs a length above zero.
  if (len <= 0) return false;
  return Raycast(start, d / len, hit, len, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask) {
  PhysicsWorld::Impl* w = ReadyWorld();
  std::vector<RaycastHit> hits = w ? CastAll(*w, origin, direction, maxDistance, layerMask) : std::vector<RaycastHit>{};
  // The hits are sorted nearest first, so the last one is the farthest.
  if (Debug::enabled()) ShowCast(origin, direction, maxDistance, hits.empty() ? nullptr : &hits.back());
  return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask) {
  PhysicsWorld::Impl* w = ReadyWorld();
  // The comparison is written this way round so that a NaN radius is turned away too.
  if (!w || !(radius > 0)) return {};
  btSphereShape sphere(radius);
  // The probe is never added to the world; it and its shape only need to live until contactTest
  // returns.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  SphereOverlap cb(*w, &probe, layerMask);
  w->world.contactTest(&probe, cb);
  return cb.found;
}

}  // namespace engine
