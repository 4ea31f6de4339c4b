/*
 * Runs the start of a boost and the speed changes around it. The player's entry rolls a number,
 * and a high one places the piece ahead, holds the speed and sets boostState to 1. Update then
 * raises the piece and the speed, and lowers the speed again once BoostZoneEnd has swapped
 * boostActive for boostEnding. OnGui shows the announcement while the piece rises.
 */
#include "run/boost_zone_start.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/gui/gui.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "flow/main_menu.h"
#include "literals.h"
#include "run/boost_zone_end.h"
#include "run/run_controller.h"
#include "run/runner_speeds.h"

namespace game {

using namespace engine;
namespace lit = game::literals;

void BoostZoneStart::Describe(TypeInfo<BoostZoneStart>& t) {
  t.summary("A trigger on the course that may start a boost section.");
  t.field("boostPiece", &BoostZoneStart::boostPiece).doc("the boost stretch this trigger starts");
  t.state("boostState", &BoostZoneStart::boostState).doc("0 ready, 1 rising, 2 finished");
  t.global("boostActive", &BoostZoneStart::boostActive).doc("Shared run state: a boost section is running.");
}
ENGINE_REGISTER_TYPE(BoostZoneStart)

void BoostZoneStart::Start() {
  boostState = 0;
  boostActive = false;
}

void BoostZoneStart::OnTriggerEnter(Collider* other) {
  // A piece above -7 is still in use, so a new roll must not move it.
  if (boostPiece->position().y > -7 || boostState != 0) return;
  if (other->tag() != lit::playerTag) return;
  const int n = Random::Range(0, 20);
  print(lit::boostRollLogPrefix + std::to_string(n));
  // Rolls of 18 and up start a boost; a challenge run does not get one whatever the roll.
  if (n < 18 || MainMenu::challengeRun) return;
  Vector3 p = boostPiece->position();
  const float z = transform()->position().z;
  boostPiece->setPosition(Vector3(p.x, p.y, z));
  boostPiece->setPosition(Vector3(p.x, p.y, z + 1090));
  // The climb begins at the present run speed, so there is no jump. From 100, Update's steps of 1
  // reach the limit of 260 after 160 updates.
  RunnerSpeeds::heldRunSpeed = RunnerSpeeds::runSpeed;
  RunController::speedHeld = true;
  boostActive = true;
  boostState = 1;
}

void BoostZoneStart::Update() {
  if (boostState == 1) {
    Vector3 p = boostPiece->position();
    if (p.y >= 50) {
      boostState = 2;
    } else {
      p.y += 0.2f;
      boostPiece->setPosition(p);
    }
  }
  if (boostState == 2 && boostPiece->position().y == -50) boostState = 0;
  if (boostActive && RunnerSpeeds::heldRunSpeed < 260) RunnerSpeeds::heldRunSpeed += 1;
  // The speed comes down by 1 an update, stops at runSpeed and falls only while the piece is
  // sinking.
  if (BoostZoneEnd::boostEnding && !boostActive) {
    print(lit::boostEndLogText);
    if (RunnerSpeeds::heldRunSpeed > RunnerSpeeds::runSpeed) RunnerSpeeds::heldRunSpeed -= 1;
  }
}

void BoostZoneStart::OnGui() {
  const int k = MainMenu::RunUiScale();
  GUI::skin() = k == 1 ? MainMenu::sharedStandardSkin : MainMenu::sharedLargeSkin;
  if (boostState == 1) {
    const float kf = static_cast<float>(k);
    // At scale 1 the box is 244 wide and 30 high at x 304; at scale 3 it is 252 by 90 at x 312.
    GUI::Box(Rect(4 * kf + 300, 10, 4 * kf + 240, 30 * kf), lit::boostAnnouncementText);
  }
}

}  // namespace game
