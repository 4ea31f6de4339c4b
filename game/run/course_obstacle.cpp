/*
 * Places an obstacle across the course, slides it late in a run and settles what a collision
 * costs. Start remembers the height and the place along the course, which Update restores each
 * frame, so only x varies. Placement requests come in through a static flag that all obstacles
 * answer in Update and that LateUpdate clears. A collision starts HitRoutine, which changes
 * RunController's shared values, hides the mesh, waits and shows the obstacle again.
 */
#include "run/course_obstacle.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "literals.h"
#include "run/run_controller.h"
#include "run/segment_recycler.h"

namespace game {

using namespace engine;
namespace lit = game::literals;

namespace {
constexpr float kMaxX = 16;

AudioSource& OwnAudio(const Component* c) {
  auto* a = c->GetComponent<AudioSource>();
  if (!a) throw MissingReferenceError("'" + c->gameObject()->name + "' has no audio source");
  return *a;
}

MeshRenderer& BodyMesh(const Component* c) {
  // The mesh sits two levels down, so the path names the body child and then its child. A null
  // result from either lookup ends in the same error.
  Transform* mesh = c->transform()->Find(std::string(lit::obstacleBodyChildName) + "/" + lit::obstacleMeshChildName);
  auto* r = mesh ? mesh->GetComponent<MeshRenderer>() : nullptr;
  if (!r) throw MissingReferenceError("'" + c->gameObject()->name + "' has no body mesh");
  return *r;
}
}  // namespace

void CourseObstacle::Describe(TypeInfo<CourseObstacle>& t) {
  t.summary("An obstacle on a course segment.");
  t.field("hurtSound", &CourseObstacle::hurtSound).doc("played when the runner runs into it");
  t.field("smashSound", &CourseObstacle::smashSound).doc("played when a blast or a thrown crate breaks it");
  t.state("placedX", &CourseObstacle::placedX).doc("its place across the course, chosen at each placement");
  t.state("slideDirection", &CourseObstacle::slideDirection).doc("1 toward minX, 2 toward the right edge");
  t.state("baseY", &CourseObstacle::baseY).doc("its height when placed");
  t.state("isHit", &CourseObstacle::isHit).doc("it has been run into or smashed since it was placed");
  t.state("baseZ", &CourseObstacle::baseZ).doc("its place along the course when placed");
  t.field("minX", &CourseObstacle::minX).doc("the course's left edge for sliding obstacles");
  t.global("obstaclesSliding", &CourseObstacle::obstaclesSliding).doc("Shared run state.");
  t.global("replaceObstaclesRequested", &CourseObstacle::replaceObstaclesRequested).doc("every obstacle is placed anew at its next chance");
  t.method("Replace", &CourseObstacle::Replace);
  t.method("Place", &CourseObstacle::Place);
}
ENGINE_REGISTER_TYPE(CourseObstacle)

void CourseObstacle::Start() {
  isHit = false;
  slideDirection = 1;
  // This has to be cleared before Replace below, which places nothing while obstacles slide.
  obstaclesSliding = false;
  minX = -45;
  baseY = transform()->localPosition().y;
  baseZ = transform()->localPosition().z;
  Replace();
}

void CourseObstacle::Replace() {
  const std::string& recycled = SegmentRecycler::recycledSegmentName;
  Transform* segment = transform()->parent();
  // An empty name means that no segment has been recycled yet, so any obstacle may be placed.
  // After that, only children of the recycled segment get a new x.
  if (!obstaclesSliding && (recycled.empty() || (segment && recycled == segment->gameObject()->name))) Place();
}

void CourseObstacle::Place() {
  placedX = Random::Range(minX, kMaxX);
  std::string x = std::to_string(placedX);
  print(x);
  print(lit::obstaclePlacedLogPrefix + x);
  Vector3 p = transform()->localPosition();
  // Only x changes, in the segment's own space, so the obstacle keeps its place along the segment.
  transform()->setLocalPosition(Vector3(placedX, p.y, p.z));
}

float CourseObstacle::SlideStep(int d) {
  // Outside 7000 to 28999 the step is 0 and obstacles stand still even with sliding switched on.
  // In between it grows: 0.5 at 7000, 1.0 at 14000, 1.5 from 21000.
  if (d < 7000 || d >= 29000) return 0;
  if (d < 14000) return 0.5f;
  if (d < 21000) return 1.0f;
  return 1.5f;
}

void CourseObstacle::Update() {
  // 1. A request raised by the runner's own move comes after the obstacles' updates; it is
  // answered in the next frame, and cleared only once a whole frame of updates has seen it.
  if (replaceObstaclesRequested) {
    // A request raised after the updates of frame 10 finds an older number here, so the LateUpdate
    // of frame 10 leaves it standing. Frame 11 stamps 11 and its LateUpdate clears the request.
    answerFrame_ = Time::frameCount();
    Replace();
  }
  // 2.
  if (RunController::runOver) {
    OwnAudio(this).PlayOneShot(hurtSound, 1.0f);
    Destroy(gameObject(), 0.5f);
  }
  // 3, 4.
  const float step = SlideStep(RunController::runDistance);
  Transform* t = transform();
  const Vector3 was = t->localPosition();
  Vector3 p = was;
  if (obstaclesSliding && !RunController::gamePaused) {
    // At minX the direction turns to 2 and the next test already moves right in the same frame:
    // -45 becomes -44.5 with a step of 0.5. At kMaxX that test fails, the direction goes back to 1
    // and the move left starts in the next frame. A turn can overshoot an edge by less than one
    // step.
    if (slideDirection == 1) {
      if (p.x > minX) p.x -= step;
      else slideDirection = 2;
    }
    if (slideDirection == 2 && p.x < kMaxX) p.x += step;
    else slideDirection = 1;
  }
  // 5.
  p.y = baseY;
  p.z = baseZ;
  // Writing an unchanged position would still make physics move the trigger in every step.
  if (p.x != was.x || p.y != was.y || p.z != was.z) t->setLocalPosition(p);
}

void CourseObstacle::LateUpdate() {
  // The frame numbers match only if an obstacle has answered the request in this frame's updates.
  if (answerFrame_ == Time::frameCount()) replaceObstaclesRequested = false;
}

void CourseObstacle::OnTriggerEnter(Collider* other) { StartCoroutine(HitRoutine(other)); }

void CourseObstacle::BurstAndHide() {
  if (Transform* burst = transform()->Find(lit::obstacleBurstChildName))
    if (auto* ps = burst->GetComponent<ParticleSystem>()) ps->Play(true);
  // Only the renderer goes off. The object stays active so that HitRoutine can finish, and isHit
  // keeps the unseen obstacle from counting again.
  BodyMesh(this).setEnabled(false);
}

void CourseObstacle::Show() {
  BodyMesh(this).setEnabled(true);
  isHit = false;
  // The segment may have been recycled during the wait, in which case the obstacle comes back at a
  // new x.
  Replace();
}

Coroutine CourseObstacle::HitRoutine(Collider* other) {
  // The tag is read before any wait: the collider may be gone by the time the routine resumes.
  const std::string tag = other->tag();
  // A runner whose speed is held by a boost passes through unharmed, and isHit lets one obstacle
  // count once until Show clears it.
  if (tag == lit::playerTag && !RunController::runOver && !RunController::speedHeld && !isHit) {
    isHit = true;
    // One whole shield pays for the hit and health stays as it is. The count is a float, so a
    // remainder below 1 does not protect.
    if (RunController::shields >= 1) {
      RunController::shields -= 1;
      OwnAudio(this).PlayOneShot(smashSound, 1.0f);
    } else {
      RunController::health -= 10;
      // The bar's target drops by the same 10 as the health, which keeps the picture and the
      // number in step.
      RunController::healthBarTarget -= 10;
      RunController::flashState = 1;
      OwnAudio(this).PlayOneShot(hurtSound, 1.0f);
    }
    BurstAndHide();
    co_await WaitForSeconds{1.5f};
    Show();
  }
  if (tag == lit::blastTag && !RunController::runOver && !isHit) {
    // Set before the wait, so that a second contact during the 1.5 seconds does nothing.
    isHit = true;
    OwnAudio(this).PlayOneShot(smashSound, 1.0f);
    BurstAndHide();
    co_await WaitForSeconds{1.5f};
    Show();
  }
}

}  // namespace game
