#include "engine/physics/character_controller.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/script_component.h"
#include "engine/core/time.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

using namespace detail;

void CharacterController::Describe(TypeInfo<CharacterController>& t) {
  t.summary("An upright capsule moved only by Move, sliding along what it meets, climbing steps up to stepOffset and slopes up to slopeLimit.");
  t.field("center", &CharacterController::center).doc("offset of the capsule's middle from the object's origin");
  t.field("height", &CharacterController::height).doc("of the capsule, end to end, world units");
  t.field("radius", &CharacterController::radius).doc("of the capsule, world units");
  t.field("slopeLimit", &CharacterController::slopeLimit).doc("degrees");
  t.field("stepOffset", &CharacterController::stepOffset).doc("highest step it climbs without jumping, world units");
  t.field("skinWidth", &CharacterController::skinWidth).doc("a quarter of it (at most 0.02) is kept clear of every surface");
  t.field("minMoveDistance", &CharacterController::minMoveDistance).doc("shorter moves are skipped; 0 so no per-frame move is lost");
}
ENGINE_REGISTER_TYPE(CharacterController)

CharacterController::CharacterController() = default;
CharacterController::~CharacterController() = default;

std::unique_ptr<btCollisionShape> CharacterController::BuildShape(ColliderState&, const Vector3&) const {
  float r = std::max(0.01f, radius);
  return std::make_unique<btCapsuleShape>(r, std::max(0.0f, height - 2 * r));
}
ShapeKey CharacterController::shapeKey() const { return {{radius, height, center.x, center.y, center.z}}; }

namespace {

constexpr int kMaxSlides = 5;
constexpr int kDepenetrationPasses = 6;

// The broadphase leaf box a proxy is filed under.
const btDbvtVolume& LeafBox(const btBroadphaseProxy* p) { return static_cast<const btDbvtProxy*>(p)->leaf->volume; }

// What a move can meet. The broadphase is asked once, over bounds the whole move stays inside;
// the move's sweeps, rays and contact tests then look at these alone, with the broadphase's own
// test on each leaf and in the order it visits them, so they find exactly what it would.
struct Nearby {
  btVector3 lo, hi;
  std::vector<btBroadphaseProxy*> proxies;

  void Gather(PhysicsWorld::Impl& w, const btVector3& mn, const btVector3& mx, int groups) {
    lo = mn;
    hi = mx;
    proxies.clear();
    struct Collect final : btBroadphaseAabbCallback {
      Collect(std::vector<btBroadphaseProxy*>& out, int groups) : out_(out), groups_(groups) {}
      bool process(const btBroadphaseProxy* p) override {
        if (p->m_collisionFilterGroup & groups_) out_.push_back(const_cast<btBroadphaseProxy*>(p));
        return true;
      }
      std::vector<btBroadphaseProxy*>& out_;
      int groups_;
    } cb(proxies, groups);
    w.broadphase.aabbTest(mn, mx, cb);
  }
  bool Covers(const btVector3& mn, const btVector3& mx) const {
    return mn.x() >= lo.x() && mn.y() >= lo.y() && mn.z() >= lo.z() && mx.x() <= hi.x() && mx.y() <= hi.y() &&
           mx.z() <= hi.z();
  }
};

// Whether an object's shape lies clear of a box by more than a contact test's error: then such a
// test cannot find the two overlapping, and need not be run. (Leaves are larger than their
// shapes, by Bullet's contact threshold once an object has moved.)
bool Apart(const btDbvtVolume& box, const btCollisionObject* obj) {
  constexpr float kClear = 2e-3f;
  btVector3 mn, mx;
  obj->getCollisionShape()->getAabb(obj->getWorldTransform(), mn, mx);
  for (int i = 0; i < 3; ++i)
    if (mn[i] > box.Maxs()[i] + kClear || mx[i] < box.Mins()[i] - kClear) return true;
  return false;
}

// The broadphase's test of a leaf against a shape (of local box `shapeLo..shapeHi`) swept from
// `from` to `to`.
class SweptBox {
 public:
  SweptBox(const btVector3& from, const btVector3& to, const btVector3& shapeLo, const btVector3& shapeHi)
      : from_(from), shapeLo_(shapeLo), shapeHi_(shapeHi) {
    btVector3 d = to - from;
    btVector3 dir = d.fuzzyZero() ? btVector3(0, 0, 0) : d.normalized();
    for (int i = 0; i < 3; ++i) {
      inverse_[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      signs_[i] = inverse_[i] < 0;
    }
    lambdaMax_ = dir.dot(d);
  }
  bool Reaches(const btBroadphaseProxy* p) const {
    const btDbvtVolume& v = LeafBox(p);
    btVector3 bounds[2] = {v.Mins() - shapeHi_, v.Maxs() - shapeLo_};
    btScalar tmin = 1;
    return btRayAabb2(from_, inverse_, signs_, bounds, tmin, 0, lambdaMax_);
  }

 private:
  btVector3 from_, shapeLo_, shapeHi_, inverse_;
  unsigned signs_[3];
  btScalar lambdaMax_;
};

struct SweepHit {
  bool hit = false;
  float fraction = 1;
  Vector3 point, normal;
  Collider* collider = nullptr;
};

// The nearest solid the capsule meets along a motion.
class SolidSweep final : public btCollisionWorld::ConvexResultCallback {
 public:
  SolidSweep(const PhysicsWorld::Impl& w, const btCollisionObject* self, const btVector3& motion)
      : w_(w), self_(self), motion_(motion) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (proxy->m_collisionFilterGroup & kSolid) && proxy->m_clientObject != self_ && !CarriedBy(proxy, self_);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.fuzzyZero()) return m_closestHitFraction;
    n.normalize();
    if (n.dot(motion_) > 0) n = -n;
    m_closestHitFraction = r.m_hitFraction;
    hit.hit = true;
    hit.fraction = r.m_hitFraction;
    hit.normal = FromBt(n);
    hit.point = FromBt(r.m_hitPointLocal);
    hit.collider = w_.ColliderOf(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    return r.m_hitFraction;
  }
  // A hit known exactly without Bullet's sweep, taken as a swept one would be.
  void Offer(const SweepHit& h) {
    if (h.fraction >= m_closestHitFraction) return;
    m_closestHitFraction = h.fraction;
    hit = h;
  }
  SweepHit hit;

 private:
  const PhysicsWorld::Impl& w_;
  const btCollisionObject* self_;
  btVector3 motion_;
};

// Every trigger the capsule passes through.
class TriggerSweep final : public btCollisionWorld::ConvexResultCallback {
 public:
  TriggerSweep(const PhysicsWorld::Impl& w, const btCollisionObject* self, std::vector<Collider*>& out)
      : w_(w), self_(self), out_(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (proxy->m_collisionFilterGroup & kAnyTrigger) != 0 && !CarriedBy(proxy, self_);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    Collider* c = w_.ColliderOf(r.m_hitCollisionObject, -1);
    if (c && std::find(out_.begin(), out_.end(), c) == out_.end()) out_.push_back(c);
    return m_closestHitFraction;  // keep going: all of them count
  }

 private:
  const PhysicsWorld::Impl& w_;
  const btCollisionObject* self_;
  std::vector<Collider*>& out_;
};

// What a capsule placed somewhere overlaps: the deepest solid contact, or every trigger.
class Overlap final : public btCollisionWorld::ContactResultCallback {
 public:
  Overlap(const PhysicsWorld::Impl& w, const btCollisionObject* probe, const btCollisionObject* self, int groups)
      : w_(w), probe_(probe), self_(self), groups_(groups) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (proxy->m_collisionFilterGroup & groups_) && proxy->m_clientObject != self_ && !CarriedBy(proxy, self_);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    float d = cp.getDistance();
    if (d >= 0) return 0;
    bool probeIsA = a->getCollisionObject() == probe_;
    const btCollisionObject* other = probeIsA ? b->getCollisionObject() : a->getCollisionObject();
    if (Collider* c = w_.ColliderOf(other, -1); c && std::find(touched.begin(), touched.end(), c) == touched.end())
      touched.push_back(c);
    if (d < deepest) {
      deepest = d;
      btVector3 n = probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
      push = FromBt(n);
    }
    return 0;
  }
  float deepest = 0;
  Vector3 push;
  std::vector<Collider*> touched;

 private:
  const PhysicsWorld::Impl& w_;
  const btCollisionObject* probe_;
  const btCollisionObject* self_;
  int groups_;
};

enum class Pass { Up, Side, Down };

// A short list kept in place: a move meets at most a handful of surfaces and has at most a
// handful of legs, and allocating for them costs more than the rest of a clear move.
template <class T, int N>
class Few {
 public:
  // False when full: the item is dropped.
  bool push_back(const T& v) {
    if (size_ >= N) return false;
    items_[size_++] = v;
    return true;
  }
  T& back() { return items_[size_ - 1]; }
  bool empty() const { return size_ == 0; }
  size_t size() const { return static_cast<size_t>(size_); }
  const T& operator[](size_t i) const { return items_[i]; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + size_; }

 private:
  std::array<T, N> items_{};
  int size_ = 0;
};

struct Solver {
  PhysicsWorld::Impl& w;
  CharacterController& cc;
  btConvexShape* shape;
  const btCollisionObject* self;
  float gap;
  float cosLimit;
  float feetStart = 0;  // bottom of the capsule where the move began
  const Nearby& near;     // every solid the move can meet
  btVector3 shapeLo, shapeHi;  // the capsule's box about its centre

  struct Hit {
    SweepHit sweep;
    float travelled;
  };
  struct Result {
    Vector3 pos;
    CollisionFlags flags = CollisionFlags::None;
    Few<Hit, 1 + 2 * kMaxSlides> hits;          // up, side and down passes
    Few<Vector3, 5> waypoints;                  // start, after each pass, after depenetration
    bool steepBelow = false;
    float travelled = 0;
  };

  bool Within(const Vector3& a, const Vector3& b) const {
    return near.Covers(ToBt(Vector3::Min(a, b)) + shapeLo, ToBt(Vector3::Max(a, b)) + shapeHi);
  }

  // `known`, when set, is the exact meeting with `knownObject`, which is not swept.
  SweepHit Sweep(const Vector3& from, const Vector3& to, const btCollisionObject* knownObject = nullptr,
                 const SweepHit* known = nullptr) const {
    SolidSweep cb(w, self, ToBt(to - from));
    btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
    if (!Within(from, to)) {
      w.world.convexSweepTest(shape, a, b, cb);
      return cb.hit;
    }
    SweptBox box(a.getOrigin(), b.getOrigin(), shapeLo, shapeHi);
    for (btBroadphaseProxy* p : near.proxies) {
      if (cb.m_closestHitFraction == 0) break;
      auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
      if (obj == knownObject) {
        cb.Offer(*known);
        continue;
      }
      if (!box.Reaches(p) || !cb.needsCollision(p)) continue;
      btCollisionWorld::objectQuerySingle(shape, a, b, obj, obj->getCollisionShape(), obj->getWorldTransform(), cb, 0);
    }
    return cb.hit;
  }

  // The box whose level top the ground ray met, when the capsule comes straight down onto the
  // inside of that face: the capsule then first meets it right where the ray did, and Bullet's
  // sweep (slow against large boxes, and no more exact) need not be asked about it.
  const btCollisionObject* FlatTopBelow(const SweepHit& g, const Vector3& centre) const {
    if (!g.hit || !g.collider || g.normal.y < 1 - 1e-6f) return nullptr;
    const btCollisionObject* obj = g.collider->state()->object.get();
    if (!obj || obj->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return nullptr;
    const btTransform& pose = obj->getWorldTransform();
    if (pose.getBasis().getColumn(1).y() < 1 - 1e-6f) return nullptr;  // not upright
    const auto* boxShape = static_cast<const btBoxShape*>(obj->getCollisionShape());
    const btVector3 half = boxShape->getHalfExtentsWithMargin();
    // Clear of the rounded edges by a little more than their margin.
    const float inset = boxShape->getMargin() + 1e-3f;
    const btVector3 local = pose.invXform(ToBt(centre));
    if (std::fabs(local.x()) > half.x() - inset || std::fabs(local.z()) > half.z() - inset) return nullptr;
    return obj;
  }

  // Bullet's capsule sweep is imprecise against large boxes: it now and then misses the floor
  // right below, or meets it early. A ray down the capsule's axis is exact there.
  SweepHit GroundRay(const Vector3& from, float reach) const {
    const float toBottomCentre = std::max(cc.height * 0.5f - cc.radius, 0.0f);
    SweepHit h;
    // The ray starts inside our own capsule, which rays do not hit from within.
    const Vector3 origin = from - Vector3(0, toBottomCentre, 0);
    const float length = cc.radius + reach;
    const Vector3 end = origin + Vector3::down() * length;
    const bool within = near.Covers(ToBt(Vector3::Min(origin, end)), ToBt(Vector3::Max(origin, end)));
    RaycastHit rh;
    if (!CastNearest(w, origin, Vector3::down(), length, Physics::kAllLayers, &rh, within ? &near.proxies : nullptr) ||
        CarriedBy(rh.collider, self))
      return h;
    // On a slope the round bottom touches uphill of the axis, r / n.y above where the ray meets
    // the face; taking r alone sank the capsule into the slope, and pushing it out moved it downhill.
    if (rh.normal.y < 1e-3f) return h;
    const float below = rh.distance - cc.radius / rh.normal.y;
    if (below < 0 || below > reach) return h;
    h.hit = true;
    h.fraction = below / reach;
    h.normal = rh.normal;
    h.point = from - Vector3(0, toBottomCentre + below, 0) - rh.normal * cc.radius;
    h.collider = rh.collider;
    return h;
  }

  // The normal of the surface just past a sweep's contact, seen from above.
  Vector3 SurfaceBeyond(const SweepHit& h) const {
    Vector3 flat(h.normal.x, 0, h.normal.z);
    Vector3 at = h.point - flat.normalized() * (2 * gap) + Vector3(0, 0.1f, 0);
    btVector3 from = ToBt(at), to = ToBt(at - Vector3(0, 0.2f, 0));
    struct Down final : btCollisionWorld::ClosestRayResultCallback {
      Down(const btVector3& a, const btVector3& b, const btCollisionObject* self)
          : ClosestRayResultCallback(a, b), self_(self) {}
      bool needsCollision(btBroadphaseProxy* p) const override {
        return (p->m_collisionFilterGroup & kSolid) && p->m_clientObject != self_ && !CarriedBy(p, self_);
      }
      const btCollisionObject* self_;
    } cb(from, to, self);
    w.world.rayTest(from, to, cb);
    return cb.hasHit() ? FromBt(cb.m_hitNormalWorld.normalized()) : h.normal;
  }

  void Slide(Result& r, const Vector3& motion, Pass pass) const {
    Vector3 remaining = motion;
    Vector3 planes[2];
    int planeCount = 0;
    for (int it = 0; it < kMaxSlides; ++it) {
      float len = remaining.magnitude();
      if (len < 1e-5f) break;
      Vector3 dir = remaining / len;
      // Looking `gap` further than the move finds surfaces already within touching distance.
      const float reach = len + gap;
      SweepHit h;
      if (pass == Pass::Down) {
        // On the face right below, the ray's distance is exact where the sweep's may be off.
        SweepHit g = GroundRay(r.pos, reach);
        h = Sweep(r.pos, r.pos + dir * reach, FlatTopBelow(g, r.pos), &g);
        if (!h.hit) {
          h = g;
        } else if (g.hit && g.collider == h.collider && Vector3::Dot(g.normal, h.normal) > 0.999f) {
          h.fraction = g.fraction;
          h.point = g.point;
        }
      } else {
        h = Sweep(r.pos, r.pos + dir * reach);
      }
      float dist = h.fraction * reach;
      float into = -Vector3::Dot(dir, h.normal);
      if (h.hit && into > 1e-4f && dist - gap / into > len + 1e-5f) h.hit = false;
      if (!h.hit) {
        r.pos += remaining;
        r.travelled += len;
        break;
      }
      // Stop so the capsule stays `gap` clear of the surface, measured along its normal.
      float t = into > 1e-4f ? dist - gap / into : 0.0f;
      t = std::clamp(t, 0.0f, len);
      r.pos += dir * t;
      r.travelled += t;
      const bool kept = r.hits.push_back({h, r.travelled});
      Vector3 n = h.normal;
      const bool walkable = n.y >= cosLimit - 1e-4f;
      if (pass == Pass::Up) {
        r.flags = r.flags | CollisionFlags::Above;
        break;
      }
      if (pass == Pass::Down) {
        if (n.y > 1e-3f) r.flags = r.flags | CollisionFlags::Below;
        else r.flags = r.flags | CollisionFlags::Sides;
        // The round bottom meets edges at a slant; what counts is the face beyond the edge.
        if (walkable) break;
        if (n.y > 1e-3f && h.point.y <= feetStart + cc.stepOffset + 1e-3f) {
          // Standing on the edge of a step: the capsule is held by the face beyond, and that is
          // the ground its scripts are told of (the slanted edge normal would read as too steep).
          Vector3 beyond = SurfaceBeyond(h);
          if (beyond.y >= cosLimit - 1e-4f) {
            if (kept) r.hits.back().sweep.normal = beyond;
            break;
          }
        }
        r.steepBelow = r.steepBelow || n.y > 1e-3f;
      } else if (!walkable) {
        if (n.y < -0.7f) {
          r.flags = r.flags | CollisionFlags::Above;
        } else {
          r.flags = r.flags | CollisionFlags::Sides;
          // Too steep to climb: it acts as an upright wall.
          Vector3 flat(n.x, 0, n.z);
          if (flat.sqrMagnitude() > 1e-6f) n = flat.normalized();
        }
      }
      remaining = dir * (len - t);
      float d = Vector3::Dot(remaining, n);
      if (d < 0) remaining -= n * d;
      if (planeCount == 1 && Vector3::Dot(remaining, planes[0]) < -1e-6f) {
        // Pinned between two surfaces: only their crease is left.
        Vector3 crease = Vector3::Cross(planes[0], n).normalized();
        remaining = crease * Vector3::Dot(remaining, crease);
      } else if (planeCount == 2) {
        break;
      }
      if (planeCount < 2) planes[planeCount++] = n;
      if (Vector3::Dot(remaining, motion) <= 0) break;
    }
  }

  Result Solve(const Vector3& start, const Vector3& motion, bool step) {
    feetStart = start.y - std::max(cc.height * 0.5f, cc.radius);
    Result r;
    r.pos = start;
    r.waypoints.push_back(start);
    Vector3 horizontal(motion.x, 0, motion.z);
    float rise = std::max(0.0f, motion.y);
    float lift = step ? cc.stepOffset : 0.0f;
    if (rise + lift > 0) {
      float y0 = r.pos.y;
      Slide(r, Vector3(0, rise + lift, 0), Pass::Up);
      lift = std::max(0.0f, r.pos.y - y0 - rise);
      r.waypoints.push_back(r.pos);
    }
    if (horizontal.sqrMagnitude() > 0) {
      Slide(r, horizontal, Pass::Side);
      r.waypoints.push_back(r.pos);
    }
    float fall = std::max(0.0f, -motion.y) + lift;
    if (fall > 0) {
      Slide(r, Vector3(0, -fall, 0), Pass::Down);
      r.waypoints.push_back(r.pos);
    }
    return r;
  }

  // Pushes the capsule out of any solid it is inside.
  Vector3 Depenetrate(Vector3 pos) const {
    btCollisionObject probe;
    probe.setCollisionShape(shape);
    for (int pass = 0; pass < kDepenetrationPasses; ++pass) {
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
      Overlap cb(w, &probe, self, kStatic | kKinematic | kController);
      btVector3 mn, mx;
      shape->getAabb(probe.getWorldTransform(), mn, mx);
      if (near.Covers(mn, mx)) {
        // Nothing near the capsule's box: nothing to push out of, and no contact test at all.
        const btDbvtVolume box = btDbvtVolume::FromMM(mn, mx);
        for (btBroadphaseProxy* p : near.proxies) {
          auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
          if (Intersect(LeafBox(p), box) && cb.needsCollision(p) && !Apart(box, obj))
            w.world.contactPairTest(&probe, obj, cb);
        }
      } else {
        w.world.contactTest(&probe, cb);
      }
      if (cb.deepest > -1e-4f) break;
      pos += cb.push * (-cb.deepest + gap * 0.5f);
    }
    return pos;
  }
};

int ColliderCount(const GameObject* go) {
  int n = 0;
  for (const Component* c : go->components()) n += c->type().IsA(Collider::StaticType());
  return n;
}

}  // namespace

void UpdateControllerTriggers(PhysicsWorld::Impl& w, CharacterController* cc, const std::vector<Collider*>* swept,
                              const std::vector<btBroadphaseProxy*>* among) {
  ColliderState& st = *cc->state();
  if (!st.object) return;
  Overlap cb(w, st.object.get(), st.object.get(), kAnyTrigger);
  if (w.triggerCount > 0 && among) {
    btVector3 mn, mx;
    st.object->getCollisionShape()->getAabb(st.object->getWorldTransform(), mn, mx);
    const btDbvtVolume box = btDbvtVolume::FromMM(mn, mx);
    for (btBroadphaseProxy* p : *among) {
      auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
      if (Intersect(LeafBox(p), box) && cb.needsCollision(p) && !Apart(box, obj))
        w.world.contactPairTest(st.object.get(), obj, cb);
    }
  } else if (w.triggerCount > 0) {
    w.world.contactTest(st.object.get(), cb);
  }
  std::vector<Collider*>& inside = cc->insideTriggers();
  std::vector<Collider*> entered, exited;
  auto has = [](const std::vector<Collider*>& v, Collider* c) { return std::find(v.begin(), v.end(), c) != v.end(); };
  for (Collider* c : cb.touched)
    if (!has(inside, c)) entered.push_back(c);
  if (swept)
    for (Collider* c : *swept)
      if (!has(inside, c) && !has(entered, c)) entered.push_back(c);
  for (Collider* c : inside)
    if (!has(cb.touched, c)) exited.push_back(c);
  for (Collider* c : entered)
    if (!has(cb.touched, c)) exited.push_back(c);  // passed right through
  inside = cb.touched;
  if (entered.empty() && exited.empty()) return;

  std::vector<Ref<Collider>> in(entered.begin(), entered.end()), out(exited.begin(), exited.end());
  Ref<Collider> self(cc);
  for (auto& c : in) {
    if (c && self) SendTriggerMessage(c.get(), cc, true);
    if (c && self) SendTriggerMessage(cc, c.get(), true);
  }
  for (auto& c : out) {
    if (c && self) SendTriggerMessage(c.get(), cc, false);
    if (c && self) SendTriggerMessage(cc, c.get(), false);
  }
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
  ColliderState& st = *state();
  PhysicsWorld* pw = st.world;
  if (!pw || !st.object) return CollisionFlags::None;
  PhysicsWorld::Impl& w = pw->impl();
  Transform* t = transform();
  const bool teleported = t->hasChanged;
  if (w.ShapeOutOfDate(this)) {
    w.Unplace(this);
    w.BuildShape(this);
    w.Place(this);
  }
  w.Sync();

  const Vector3 offset = t->rotation() * Vector3::Scale(center, t->lossyScale());
  const Vector3 start = t->position() + offset;
  if (motion.magnitude() < minMoveDistance) {
    velocity_ = Vector3::zero();
    return flags_;
  }

  auto* shape = static_cast<btConvexShape*>(st.shape.get());
  btVector3 shapeLo, shapeHi;
  shape->getAabb(btTransform::getIdentity(), shapeLo, shapeHi);
  const float gap = std::clamp(skinWidth * 0.25f, 0.001f, 0.02f);
  // The move cannot leave these bounds (a sweep or push that would is tested against the whole
  // world instead).
  Nearby near;
  const float reach = motion.magnitude() + std::max(stepOffset, 0.0f) + 8 * gap + 0.1f;
  near.Gather(w, ToBt(start) + shapeLo - btVector3(reach, reach, reach), ToBt(start) + shapeHi + btVector3(reach, reach, reach),
              kSolid);
  Solver solver{w, *this, shape, st.object.get(), gap, std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad),
                0, near, shapeLo, shapeHi};
  Vector3 from = teleported ? solver.Depenetrate(start) : start;
  const bool step = isGrounded() && stepOffset > 0 && (motion.x != 0 || motion.z != 0);
  Solver::Result r = solver.Solve(from, motion, step);
  // A step that lands on ground too steep to stand on would climb it bit by bit: take the move
  // again without the step.
  if (step && r.steepBelow) r = solver.Solve(from, motion, false);
  Vector3 end = solver.Depenetrate(r.pos);
  r.waypoints.push_back(end);
  // Bullet's sweep can miss a surface that the capsule then sinks into (large boxes, grazing
  // starts); being pushed back up out of it is standing on it all the same.
  const Vector3 pushed = end - r.pos;
  if (pushed.y > 1e-5f && pushed.y >= 0.7f * pushed.magnitude()) r.flags = r.flags | CollisionFlags::Below;

  const bool wasSynced = w.syncedChanges == Transform::changeCount();
  t->setPosition(end - offset);
  st.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(end)));
  w.world.updateSingleAabb(st.object.get());
  t->hasChanged = false;
  // Our own move is synced already; with nothing riding on us the next query need not walk.
  if (wasSynced && t->childCount() == 0 && ColliderCount(gameObject()) == 1) w.syncedChanges = Transform::changeCount();
  flags_ = r.flags;
  float dt = Time::deltaTime();
  velocity_ = dt > 0 ? (end - start) / dt : Vector3::zero();

  // Handlers below may destroy this controller.
  const CollisionFlags result = flags_;
  Ref<Collider> alive(this);
  if (w.triggerCount > 0 || !inside_.empty()) {
    std::vector<Collider*> swept;
    Nearby triggers;
    if (w.triggerCount > 0) {
      // One broadphase look over the whole path; each leg is swept against the triggers it
      // reaches. Triggers we are inside already gain nothing from being swept.
      btVector3 mn = ToBt(r.waypoints[0]), mx = mn;
      for (const Vector3& p : r.waypoints) {
        mn.setMin(ToBt(p));
        mx.setMax(ToBt(p));
      }
      triggers.Gather(w, mn + shapeLo, mx + shapeHi, kAnyTrigger);
      TriggerSweep cb(w, st.object.get(), swept);
      for (size_t i = 1; i < r.waypoints.size() && !triggers.proxies.empty(); ++i) {
        if ((r.waypoints[i] - r.waypoints[i - 1]).sqrMagnitude() < 1e-12f) continue;
        btTransform a(btQuaternion::getIdentity(), ToBt(r.waypoints[i - 1]));
        btTransform b(btQuaternion::getIdentity(), ToBt(r.waypoints[i]));
        SweptBox box(a.getOrigin(), b.getOrigin(), shapeLo, shapeHi);
        for (btBroadphaseProxy* p : triggers.proxies) {
          if (!box.Reaches(p) || !cb.needsCollision(p)) continue;
          auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
          Collider* c = w.ColliderOf(obj, -1);
          if (std::find(inside_.begin(), inside_.end(), c) != inside_.end()) continue;
          btCollisionWorld::objectQuerySingle(shape, a, b, obj, obj->getCollisionShape(), obj->getWorldTransform(), cb, 0);
        }
      }
    }
    UpdateControllerTriggers(w, this, &swept, w.triggerCount > 0 ? &triggers.proxies : nullptr);
    if (!alive) return result;
  }

  const auto& own = gameObject()->components();
  const bool scripted = std::any_of(own.begin(), own.end(), [](const Component* c) {
    return c->type().IsA(ScriptComponent::StaticType());
  });
  if (!r.hits.empty() && scripted) {
    std::vector<Ref<Collider>> reported;
    std::vector<ControllerColliderHit> hits;
    for (const Solver::Hit& h : r.hits) {
      Collider* c = h.sweep.collider;
      if (!c || std::find(reported.begin(), reported.end(), c) != reported.end()) continue;
      reported.emplace_back(c);
      ControllerColliderHit info;
      info.controller = this;
      info.collider = c;
      info.point = h.sweep.point;
      info.normal = h.sweep.normal;
      info.moveDirection = motion.normalized();
      info.moveLength = h.travelled;
      info.gameObject = c->gameObject();
      info.transform = c->transform();
      hits.push_back(info);
    }
    // The object goes with this controller, so `alive` guards both.
    GameObject* go = gameObject();
    for (size_t i = 0; i < hits.size() && alive; ++i)
      ForEachScript(go, Message::OnControllerColliderHit, [&](ScriptComponent* s) {
        if (alive && reported[i])
          Engine::Guard(s, "OnControllerColliderHit", [s, &hits, i] { s->OnControllerColliderHit(hits[i]); });
      });
  }
  return result;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
  float dt = Time::deltaTime();
  fallSpeed_ = isGrounded() ? 0.0f : fallSpeed_ + Physics::gravity().y * dt;
  Move(Vector3(speed.x, fallSpeed_ + (isGrounded() ? -0.1f : 0.0f), speed.z) * dt);
  return isGrounded();
}

}  // namespace engine
