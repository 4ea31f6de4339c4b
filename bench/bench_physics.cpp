/*
 * Times character moves, world steps, raycasts and scene loading in the engine's physics, and sets
 * the moves beside Bullet's own kinematic character controller. Each benchmark or helper builds a
 * world of its own: an Engine comes first, then the objects in it, which are driven through the
 * controller's Move, the world's FixedStep or both. Scatter hands both sides the same boxes, so
 * their move times can be compared. The tunnelling run counts how many fast passes through a thin
 * trigger are noticed, and prints that along with the move times.
 */
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game.h"

namespace {

using engine::Vector3;

// Turns speeds into steps as well: 260 units per second is 260 / 60 = 4.33 units a move.
constexpr float kDt = 1.0f / 60.0f;
// Where the tunnelling runs start: at 260 units per second the frame positions land 1.9 and 2.5
// units either side of the gate, so only a swept test can see it.
constexpr float kStartX = -32.2f;

struct BoxPlace {
  Vector3 center, size;
};

// 500 boxes on a 100 x 100 floor, clear of the lane along z = 0 the movers use.
std::vector<BoxPlace> Scatter(int count) {
  std::vector<BoxPlace> out;
  // The fixed seed gives the same boxes for the same count on every call, which the comparison
  // with Bullet relies on.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-50, 50), size(0.5f, 3);
  while (static_cast<int>(out.size()) < count) {
    Vector3 s(size(rng), size(rng), size(rng));
    // Half the height as y stands the box on y = 0, the top face of the floor.
    Vector3 c(pos(rng), s.y * 0.5f, pos(rng));
    // Keeps 1.5 units free on both sides of z = 0: a box 2 deep is dropped when its centre is
    // nearer than 2.5. Dropped boxes don't count, so the loop goes on drawing until count of them
    // are kept.
    if (std::fabs(c.z) < s.z * 0.5f + 1.5f) continue;
    out.push_back({c, s});
  }
  return out;
}

engine::GameObject* Box(Vector3 c, Vector3 s) {
  auto* go = engine::GameObject::Create("Box");
  go->transform()->setPosition(c);
  go->AddComponent<engine::BoxCollider>()->size = s;
  return go;
}

// The floor is 1 thick and centred at -0.5, so its top is at y = 0. BulletScene's constructor lays
// the same floor; change both together or the move times no longer compare.
void StaticWorld(int count) {
  Box({0, -0.5f, 0}, {120, 1, 120});
  for (const BoxPlace& b : Scatter(count)) Box(b.center, b.size);
}

engine::PhysicsWorld* World() { return engine::PhysicsWorld::Find(); }

void BM_ControllerMove(benchmark::State& state) {
  engine::Engine eng;
  StaticWorld(500);
  auto* go = engine::GameObject::Create("Runner");
  go->transform()->setPosition({0, 1.05f, 0});
  auto* cc = go->AddComponent<engine::CharacterController>();
  // Small downward moves close the gap under the runner before timing starts.
  for (int i = 0; i < 5; ++i) cc->Move({0, -0.1f, 0});
  if (state.range(0) == 0) {
    state.SetLabel("to and fro along a clear lane");
    float sign = 1;
    for (auto _ : state) {
      benchmark::DoNotOptimize(cc->Move({2 * sign, -0.05f, 0}));
      sign = -sign;
    }
    return;
  }
  // Turning a little every move, it runs a wide circle through the boxes, meeting and sliding
  // along many of them.
  state.SetLabel("wandering among the boxes");
  // Moves of 2 units turning 0.1 radian each make a circle of about 2 / 0.1 = 20 units radius, a
  // lap in some 63 moves, as long as nothing is in the way.
  float angle = 0;
  int n = 0, hits = 0;
  for (auto _ : state) {
    angle += 0.1f;
    benchmark::DoNotOptimize(cc->Move({2 * std::cos(angle), -0.05f, 2 * std::sin(angle)}));
    // Sliding along boxes shifts the circle, so the runner goes back to the start every 4096
    // moves. The angle is not reset.
    if (++n % 4096 == 0) go->transform()->setPosition({0, 1.05f, 0});
    // An exact match: a move counts only when these two flags are set and no other.
    hits += cc->collisionFlags() == (engine::CollisionFlags::Sides | engine::CollisionFlags::Below);
  }
  state.counters["share meeting boxes"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ControllerMove)->Arg(0)->Arg(1);

void BM_StepRestingBoxes(benchmark::State& state) {
  engine::Engine eng;
  Box({0, -0.5f, 0}, {200, 1, 200});
  std::vector<engine::Rigidbody*> bodies;
  for (int i = 0; i < 1000; ++i) {
    // Rows of 32, 1.5 apart, leave 0.5 between unit cubes, so neighbours don't touch: box 33
    // stands at x = z = 1.5 - 24 = -22.5.
    auto* go = Box({(i % 32) * 1.5f - 24, 0.5f, (i / 32) * 1.5f - 24}, {1, 1, 1});
    bodies.push_back(go->AddComponent<engine::Rigidbody>());
  }
  engine::PhysicsWorld* w = World();
  for (int i = 0; i < 200; ++i) w->FixedStep();  // long enough for resting bodies to fall asleep
  const bool keepAwake = state.range(0) != 0;
  for (auto _ : state) {
    // The waking is inside the timed loop, so the kept awake figure holds 1000 WakeUp calls as
    // well as the step.
    if (keepAwake)
      for (auto* rb : bodies) rb->WakeUp();
    w->FixedStep();
  }
  state.SetLabel(keepAwake ? "kept awake" : "free to sleep");
}
BENCHMARK(BM_StepRestingBoxes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Loading and unloading a scene of many bodies: every box a body of its own, apart from the rest,
// made and stepped once, then destroyed and stepped once.
void BM_LoadUnloadBodies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double made = 0, load = 0, unload = 0;
  for (auto _ : state) {
    // Building and destroying the engine falls within the benchmark's own time but outside t0 to
    // t2, so the counters leave it out.
    engine::Engine eng;
    std::vector<engine::GameObject*> boxes;
    boxes.reserve(count);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      auto* go = Box({(i % 250) * 3.0f, 10, (i / 250) * 3.0f}, {1, 1, 1});
      go->AddComponent<engine::Rigidbody>();
      boxes.push_back(go);
    }
    auto made1 = std::chrono::steady_clock::now();
    World()->FixedStep();
    auto t1 = std::chrono::steady_clock::now();
    for (engine::GameObject* go : boxes) engine::Object::DestroyImmediate(go);
    World()->FixedStep();
    auto t2 = std::chrono::steady_clock::now();
    // The time to make the bodies is also part of load, which is why the printed first step is
    // load - made.
    made += std::chrono::duration<double>(made1 - t0).count();
    load += std::chrono::duration<double>(t1 - t0).count();
    unload += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["load s"] = load / n;
  state.counters["unload s"] = unload / n;
  // For example, 0.5 s for 10000 bodies is 50 us each.
  state.counters["us per body"] = load / n / count * 1e6;
  std::printf("%d bodies: load and first step %.3f s (%.2f us a body; made %.2f, first step %.2f), unload and a step %.3f s\n",
              count, load / n, load / n / count * 1e6, made / n / count * 1e6, (load - made) / n / count * 1e6,
              unload / n);
}
BENCHMARK(BM_LoadUnloadBodies)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The step's cost per static collider when none of them moves: boxes laid out as level geometry,
// with one body falling among them and one controller running, as in a game.
void BM_StepSleepingStatics(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine eng;
  for (int i = 0; i < count; ++i) Box({(i % 250) * 2.0f, 0, (i / 250) * 2.0f}, {1.5f, 1, 1.5f});
  auto* falling = Box({5, 20, 5}, {1, 1, 1});
  falling->AddComponent<engine::Rigidbody>();
  auto* go = engine::GameObject::Create("Runner");
  go->transform()->setPosition({1, 2, 1});
  auto* cc = go->AddComponent<engine::CharacterController>();
  engine::PhysicsWorld* w = World();
  // Untimed, so that the first steps after the colliders are made don't weigh on the figure.
  for (int i = 0; i < 3; ++i) w->FixedStep();
  float sign = 1;
  for (auto _ : state) {
    cc->Move({0.1f * sign, -0.05f, 0});
    sign = -sign;
    w->FixedStep();
  }
  // The rate inverted is seconds / (iterations * count * 1e-9), which is nanoseconds per collider:
  // 1000 iterations over 10000 colliders in 1 s give 100. The controller's move is included in
  // that time.
  state.counters["ns per collider"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * count * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepSleepingStatics)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
  engine::Engine eng;
  StaticWorld(500);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-50, 50), dir(-1, 1);
  std::vector<std::pair<Vector3, Vector3>> rays;
  // Rays start at y = 4, above the tallest box, and slope down. Not all must hit: from x = 50 with
  // a sideways part of 1, a ray drops 4 units over 13.3 and comes down at 63.3, past the floor's
  // edge at 60.
  for (int i = 0; i < 1024; ++i) rays.push_back({{pos(rng), 4, pos(rng)}, Vector3(dir(rng), -0.3f, dir(rng)).normalized()});
  engine::RaycastHit hit;
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    // The mask wraps the index over the 1024 rays made beforehand, so their number must stay a
    // power of two.
    const auto& r = rays[i++ & 1023];
    hits += engine::Physics::Raycast(r.first, r.second, &hit, 100);
  }
  state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast);

void BM_TriggerBookkeeping(benchmark::State& state) {
  engine::Engine eng;
  Box({0, -0.5f, 0}, {120, 1, 120});
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-50, 50);
  for (int i = 0; i < 200; ++i) Box({pos(rng), 1, pos(rng)}, {2, 2, 2})->GetComponent<engine::BoxCollider>()->setIsTrigger(true);
  auto* go = engine::GameObject::Create("Runner");
  go->transform()->setPosition({0, 1.05f, 0});
  auto* cc = go->AddComponent<engine::CharacterController>();
  // The only move the runner makes; after it, the loop times steps in which nothing is moved.
  cc->Move({0, -0.1f, 0});
  engine::PhysicsWorld* w = World();
  for (auto _ : state) w->FixedStep();
}
BENCHMARK(BM_TriggerBookkeeping);

// ---- the same world under Bullet's own kinematic character controller --------------------------

struct BulletScene {
  // Members are built in this order and destroyed in reverse. The world is given pointers to the
  // four above it, so they have to stay above it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btGhostPairCallback ghostCallback;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  // Radius 0.5 and 1.0 between the cap centres make it 2 tall, so a centre at y = 1.05 leaves 0.05
  // above the floor.
  btCapsuleShape capsule{0.5f, 1.0f};
  btPairCachingGhostObject ghost;
  std::unique_ptr<btKinematicCharacterController> kcc;

  BulletScene() {
    // Without this callback the ghost's own list of overlapping objects stays empty, and the
    // controller sweeps against that list.
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    AddBox({0, -0.5f, 0}, {120, 1, 120});
    ghost.setCollisionShape(&capsule);
    ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kStartX, 1.05f, 0)));
    world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                             btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
    kcc = std::make_unique<btKinematicCharacterController>(&ghost, &capsule, 0.3f, btVector3(0, 1, 0));
    world.addAction(kcc.get());
  }
  // The objects, the ghost and the controller are destroyed before the world, which holds plain
  // pointers to them, so they are taken out of it here first.
  ~BulletScene() {
    world.removeAction(kcc.get());
    world.removeCollisionObject(&ghost);
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  // Shapes and objects are owned by the two vectors. The returned pointer stays good while more
  // boxes are added, since a growing vector moves only the unique_ptrs.
  btCollisionObject* AddBox(Vector3 c, Vector3 s, bool trigger = false) {
    // btBoxShape takes half extents, while s is the full size.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(s.x, s.y, s.z) * 0.5f));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
    if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Static boxes are paired with everything but other static ones, which spares the broadphase
    // pairs among hundreds of boxes that never move.
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    objects.push_back(std::move(o));
    return objects.back().get();
  }
  // Tests the ghost where it stands now, not the path it took. Contact points can be reported
  // across a small gap, so only a negative distance, a real overlap, counts.
  bool Touches(btCollisionObject* other) {
    struct Cb : btCollisionWorld::ContactResultCallback {
      bool hit = false;
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                               const btCollisionObjectWrapper*, int, int) override {
        hit = hit || cp.getDistance() < 0;
        return 0;
      }
    } cb;
    world.contactPairTest(&ghost, other, cb);
    return cb.hit;
  }
  // The walk direction is the displacement for one update, not a speed. The controller is updated
  // directly, without stepping the world.
  void Move(const btVector3& step) {
    kcc->setWalkDirection(step);
    kcc->updateAction(&world, kDt);
  }
};

void BM_BulletKinematicControllerMove(benchmark::State& state) {
  BulletScene s;
  for (const BoxPlace& b : Scatter(500)) s.AddBox(b.center, b.size);
  s.ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.05f, 0)));
  for (int i = 0; i < 5; ++i) s.Move(btVector3(0, 0, 0));
  float sign = 1;
  for (auto _ : state) {
    s.Move(btVector3(2 * sign, 0, 0));
    sign = -sign;
  }
}
BENCHMARK(BM_BulletKinematicControllerMove);

// Passes at 260 units per second through a 0.2 thick trigger, counting enters.
class Counter : public engine::ScriptComponent {
  ENGINE_TYPE(Counter, engine::ScriptComponent)
 public:
  int enters = 0;
  void OnTriggerEnter(engine::Collider*) override { ++enters; }
};

// Makes passes to and fro and expects one enter for each. No FixedStep is called, so the count
// depends on Move itself reporting the trigger.
int OurTunnellingEnters(int passes) {
  engine::Engine eng;
  Box({0, -0.5f, 0}, {200, 1, 20});
  auto* gate = Box({0, 1, 0}, {0.2f, 4, 8});
  gate->GetComponent<engine::BoxCollider>()->setIsTrigger(true);
  auto* counter = gate->AddComponent<Counter>();
  auto* go = engine::GameObject::Create("Runner");
  go->transform()->setPosition({kStartX, 1.05f, 0});
  auto* cc = go->AddComponent<engine::CharacterController>();
  for (int p = 0; p < passes; ++p) {
    // Unhindered, a pass is 15 moves, from -32.2 to 32.8, and the next one goes back over the same
    // positions, so the gate is straddled alike in both directions.
    float dir = p % 2 ? -1.0f : 1.0f;
    while (cc->transform()->position().x * dir < 30) cc->Move(Vector3(260 * dir, -1, 0) * kDt);
  }
  return counter->enters;
}

int BulletTunnellingEnters(int passes) {
  BulletScene s;
  btCollisionObject* gate = s.AddBox({0, 1, 0}, {0.2f, 4, 8}, true);
  int enters = 0;
  bool inside = false;
  for (int p = 0; p < passes; ++p) {
    float dir = p % 2 ? -1.0f : 1.0f;
    // The guard ends a pass that gets stuck; one that runs freely needs 15 moves.
    for (int guard = 0; guard < 1000 && s.ghost.getWorldTransform().getOrigin().x() * dir < 30; ++guard) {
      s.Move(btVector3(260 * dir * kDt, 0, 0));
      bool now = s.Touches(gate);
      // Only the change from outside to inside counts, so several moves within the gate are one
      // enter.
      if (now && !inside) ++enters;
      inside = now;
    }
  }
  return enters;
}

// Both controllers making the same 2-unit moves in the same 500-box world, timed side by side.
double OurMoveMicros(int moves) {
  engine::Engine eng;
  StaticWorld(500);
  auto* go = engine::GameObject::Create("Runner");
  go->transform()->setPosition({0, 1.05f, 0});
  auto* cc = go->AddComponent<engine::CharacterController>();
  for (int i = 0; i < 5; ++i) cc->Move({0, -0.1f, 0});
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < moves; ++i) cc->Move({i % 2 ? -2.0f : 2.0f, -0.05f, 0});
  // The mean wall time of a move; moves must not be 0.
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / moves;
}

double BulletMoveMicros(int moves) {
  BulletScene s;
  for (const BoxPlace& b : Scatter(500)) s.AddBox(b.center, b.size);
  s.ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.05f, 0)));
  for (int i = 0; i < 5; ++i) s.Move(btVector3(0, 0, 0));
  auto t0 = std::chrono::steady_clock::now();
  // No downward part here, unlike in OurMoveMicros: Bullet's controller applies its own gravity.
  for (int i = 0; i < moves; ++i) s.Move(btVector3(i % 2 ? -2.0f : 2.0f, 0, 0));
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / moves;
}

void BM_Tunnelling(benchmark::State& state) {
  const int passes = 20;
  int ours = 0, bullet = 0;
  for (auto _ : state) {
    ours = OurTunnellingEnters(passes);
    bullet = BulletTunnellingEnters(passes);
  }
  // Measured after the timed loop, so these moves show up in the counters but not in the
  // benchmark's time.
  const double ourMove = OurMoveMicros(20000), bulletMove = BulletMoveMicros(20000);
  state.counters["move us ours"] = ourMove;
  state.counters["move us bullet kcc"] = bulletMove;
  // A ratio below 1 means ours is quicker: 2 us against 4 us prints 0.50.
  std::printf("move of 2 units among 500 boxes: ours %.2f us, Bullet's kinematic controller %.2f us, ratio %.2f\n",
              ourMove, bulletMove, ourMove / bulletMove);
  state.counters["passes"] = passes;
  state.counters["enters ours"] = ours;
  state.counters["enters bullet kcc"] = bullet;
  std::printf("tunnelling at 260 u/s through 0.2: ours %d/%d enters (%s), Bullet's kinematic controller %d/%d (%s)\n",
              ours, passes, ours == passes ? "no tunnelling" : "tunnels", bullet, passes,
              bullet == passes ? "no tunnelling" : "tunnels");
}
BENCHMARK(BM_Tunnelling)->Iterations(1)->Unit(benchmark::kMillisecond);  // also the move-time ratio

}  // namespace

int main(int argc, char** argv) {
  game::RegisterTypes();
  // Takes the benchmark flags out of argv, so it has to come before the run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
