/*
 * Ends a boost in two steps that share static flags with BoostZoneStart: the player's entry clears
 * boostActive and raises boostEnding, then Update sinks the piece until it is down. While
 * boostEnding is up, BoostZoneStart lets the held speed fall.
 */
#include "run/boost_zone_end.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "literals.h"
#include "run/boost_zone_start.h"

namespace game {

using namespace engine;

void BoostZoneEnd::Describe(TypeInfo<BoostZoneEnd>& t) {
  t.summary("The trigger that ends a boost section");
  t.field("boostPiece", &BoostZoneEnd::boostPiece).doc("the boost stretch this trigger ends");
  t.global("boostEnding", &BoostZoneEnd::boostEnding).doc("a boost is winding down");
}
ENGINE_REGISTER_TYPE(BoostZoneEnd)

void BoostZoneEnd::Start() { boostEnding = false; }

void BoostZoneEnd::OnTriggerEnter(Collider* other) {
  if (boostEnding) return;
  if (other->tag() == literals::playerTag) {
    BoostZoneStart::boostActive = false;
    boostEnding = true;
  }
}

void BoostZoneEnd::Update() {
  if (!boostEnding) return;
  Vector3 p = boostPiece->position();
  // At 0.2 a frame, a piece at height 3 needs about 50 frames. Stopping at -7 or just below meets
  // the height BoostZoneStart asks for.
  if (p.y <= -7) {
    boostEnding = false;
  } else {
    p.y -= 0.2f;
    boostPiece->setPosition(p);
  }
}

}  // namespace game
