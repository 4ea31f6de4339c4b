/*
 * Adds to RunController's shared multiplier when the player passes, and leaves the pickup in place
 * so that it can be taken again. Update watches two static flags: one asks for a new place, the
 * other tells that the run is over, after which the pickup is thrown forward and destroyed.
 */
#include "run/multiplier_pickup.h"

#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "literals.h"
#include "run/run_controller.h"
#include "run/segment_recycler.h"

namespace game {

using namespace engine;
namespace lit = game::literals;

void MultiplierPickup::Describe(TypeInfo<MultiplierPickup>& t) {
  t.summary("A trigger on a course segment that raises the score multiplier each time the runner passes through it.");
  t.field("pickupSound", &MultiplierPickup::pickupSound).doc("played when the runner takes it");
  t.state("pickupX", &MultiplierPickup::pickupX).doc("its lane across the course, chosen at each placement");
  t.global("replacePickupsRequested", &MultiplierPickup::replacePickupsRequested).doc("Nothing raises it in this game; pickups keep the places the scene gives them.");
  t.method("Replace", &MultiplierPickup::Replace);
}
ENGINE_REGISTER_TYPE(MultiplierPickup)

void MultiplierPickup::OnTriggerEnter(Collider* other) {
  if (other->tag() != lit::playerTag || RunController::runOver) return;
  // At the largest int the multiplier stays put, as one more would overflow.
  if (RunController::multiplier < std::numeric_limits<int>::max()) RunController::multiplier += 1;
  auto* a = GetComponent<AudioSource>();
  if (!a) throw MissingReferenceError("'" + gameObject()->name + "' has no audio source");
  a->PlayOneShot(pickupSound, 1.0f);
}

void MultiplierPickup::Update() {
  if (replacePickupsRequested) Replace();
  if (RunController::runOver) {
    auto* body = GetComponent<Rigidbody>();
    // The body added in the first frame after the run is found again in later ones, so the pickup
    // gets just one.
    if (!body) body = gameObject()->AddComponent<Rigidbody>();
    body->AddForce(transform()->forward() * 10000.0f);
    Destroy(gameObject(), 1.0f);
  }
}

void MultiplierPickup::Replace() {
  Transform* t = transform();
  Transform* segment = t->parent();
  const std::string parentName = segment ? segment->gameObject()->name : std::string();
  // A pickup in the segment named as current keeps its place, so it does not jump sideways near
  // the runner. Without a parent the name compared is empty.
  if (SegmentRecycler::currentSegmentName != parentName) {
    pickupX = Random::Range(-45, 45);
    // The new x is a world coordinate, so the pickup is moved while it has no parent. Going back
    // under the same segment lets it travel with that segment again.
    t->SetParent(nullptr, true);
    Vector3 p = t->position();
    p.x = static_cast<float>(pickupX);
    t->setPosition(p);
    t->SetParent(segment, true);
  }
  replacePickupsRequested = false;
}

}  // namespace game
