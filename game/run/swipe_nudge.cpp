/*
 * Stores the start and end positions of a swipe and shifts the object on the frame in which the
 * touch ends. The start is a field because a touch normally begins and ends in different frames.
 */
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "run/swipe_nudge.h"

namespace game {

using namespace engine;

void SwipeNudge::Describe(TypeInfo<SwipeNudge>& t) {
  t.summary("Moves its object 25 to the right when touch 0 swipes to the right.");
  t.state("touchStart", &SwipeNudge::touchStart).doc("where the swipe began, pixels");
  t.state("touchEnd", &SwipeNudge::touchEnd).doc("where it ended, pixels");
}
ENGINE_REGISTER_TYPE(SwipeNudge)

void SwipeNudge::Update() {
  // Local, so it is false again each frame; a flag that stayed set would repeat the shift every
  // frame.
  bool ended = false;
  for (int i = 0; i < Input::touchCount(); ++i) {
    const TouchPhase phase = Input::GetTouch(0).phase;
    if (phase == TouchPhase::Began) touchStart = Input::GetTouch(i).position;
    if (phase == TouchPhase::Ended) {
      touchEnd = Input::GetTouch(i).position;
      ended = true;
    }
  }
  // Screen positions are never negative, so the swipe's ends are compared, once as it ends.
  if (ended && touchEnd.x > touchStart.x) {
    Vector3 p = transform()->position();
    p.x += 25;
    transform()->setPosition(p);
  }
}

}  // namespace game
