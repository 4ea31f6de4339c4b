/*
 * Clears the shared speedHeld flag when a collider with the player tag enters. Other colliders
 * leave it alone, and clearing it twice changes nothing.
 */
#include "engine/physics/collider.h"
#include "literals.h"
#include "run/run_controller.h"
#include "run/speed_hold_release.h"

namespace game {

using namespace engine;

void SpeedHoldRelease::Describe(TypeInfo<SpeedHoldRelease>& t) {
  t.summary("The trigger at the end of a boost stretch that gives the runner its normal speed back.");
}
ENGINE_REGISTER_TYPE(SpeedHoldRelease)

void SpeedHoldRelease::OnTriggerEnter(Collider* other) {
  if (other->tag() == literals::playerTag) RunController::speedHeld = false;
}

}  // namespace game
