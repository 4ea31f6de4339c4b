#include "engine/physics/character_controller.h"

#include <algorithm>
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
  t.field("center", &CharacterController::center);
  t.field("height", &CharacterController::height);
  t.field("radius", &CharacterController::radius);
  t.field("slopeLimit", &CharacterController::slopeLimit);
  t.field("stepOffset", &CharacterController::stepOffset);
  t.field("skinWidth", &CharacterController::skinWidth);
  t.field("minMoveDistance", &CharacterController::minMoveDistance);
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

struct Solver {
  PhysicsWorld::Impl& w;
  CharacterController& cc;
  btConvexShape* shape;
  const btCollisionObject* self;
  float gap;
  float cosLimit;
  float feetStart = 0;  // bottom of the capsule where the move began

  struct Hit {
    SweepHit sweep;
    float travelled;
  };
  struct Result {
    Vector3 pos;
    CollisionFlags flags = CollisionFlags::None;
    std::vector<Hit> hits;
    std::vector<Vector3> waypoints;
    bool steepBelow = false;
    float travelled = 0;
  };

  SweepHit Sweep(const Vector3& from, const Vector3& to) const {
    SolidSweep cb(w, self, ToBt(to - from));
    btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
    w.world.convexSweepTest(shape, a, b, cb);
    return cb.hit;
  }

  // Bullet's capsule sweep is imprecise against large boxes: it now and then misses the floor
  // right below, or meets it early. A ray down the capsule's axis is exact there.
  SweepHit GroundRay(const Vector3& from, float reach) const {
    const float toBottomCentre = std::max(cc.height * 0.5f - cc.radius, 0.0f);
    RaycastHit rh;
    SweepHit h;
    // The ray starts inside our own capsule, which rays do not hit from within.
    if (!Physics::Raycast(from - Vector3(0, toBottomCentre, 0), Vector3::down(), &rh, cc.radius + reach,
                          Physics::kAllLayers) ||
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
      SweepHit h = Sweep(r.pos, r.pos + dir * reach);
      if (pass == Pass::Down) {
        // On the face right below, the ray's distance is exact where the sweep's may be off.
        SweepHit g = GroundRay(r.pos, reach);
        if (!h.hit) {
          h = g;
        } else if (g.hit && g.collider == h.collider && Vector3::Dot(g.normal, h.normal) > 0.999f) {
          h.fraction = g.fraction;
          h.point = g.point;
        }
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
      r.hits.push_back({h, r.travelled});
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
            r.hits.back().sweep.normal = beyond;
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
    for (int pass = 0; pass < kDepenetrationPasses; ++pass) {
      btCollisionObject probe;
      probe.setCollisionShape(shape);
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
      Overlap cb(w, &probe, self, kStatic | kKinematic | kController);
      w.world.contactTest(&probe, cb);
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

void UpdateControllerTriggers(PhysicsWorld::Impl& w, CharacterController* cc, const std::vector<Collider*>* swept) {
  ColliderState& st = *cc->state();
  if (!st.object) return;
  Overlap cb(w, st.object.get(), st.object.get(), kAnyTrigger);
  if (w.triggerCount > 0) w.world.contactTest(st.object.get(), cb);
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

  Solver solver{w, *this, static_cast<btConvexShape*>(st.shape.get()), st.object.get(),
                std::clamp(skinWidth * 0.25f, 0.001f, 0.02f),
                std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad)};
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
    if (w.triggerCount > 0) {
      TriggerSweep cb(w, st.object.get(), swept);
      for (size_t i = 1; i < r.waypoints.size(); ++i) {
        if ((r.waypoints[i] - r.waypoints[i - 1]).sqrMagnitude() < 1e-12f) continue;
        w.world.convexSweepTest(solver.shape, btTransform(btQuaternion::getIdentity(), ToBt(r.waypoints[i - 1])),
                                btTransform(btQuaternion::getIdentity(), ToBt(r.waypoints[i])), cb);
      }
    }
    UpdateControllerTriggers(w, this, &swept);
    if (!alive) return result;
  }

  if (!r.hits.empty()) {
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
    std::vector<Ref<Component>> list(gameObject()->components().begin(), gameObject()->components().end());
    for (size_t i = 0; i < hits.size(); ++i)
      for (Ref<Component>& comp : list)
        if (auto* s = dynamic_cast<ScriptComponent*>(comp.get()); s && alive && reported[i])
          Engine::Guard(s, "OnControllerColliderHit", [s, &hits, i] { s->OnControllerColliderHit(hits[i]); });
  }
  return result;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
  float dt = Time::deltaTime();
  fallSpeed_ = isGrounded() ? 0.0f : fallSpeed_ + Physics::gravity.y * dt;
  Move(Vector3(speed.x, fallSpeed_ + (isGrounded() ? -0.1f : 0.0f), speed.z) * dt);
  return isGrounded();
}

}  // namespace engine
