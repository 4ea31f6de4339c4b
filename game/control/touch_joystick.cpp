/*
 * Maps raw touches to a deflection and a tap count. Each Update ages the tap window, lets touches
 * take, drive or release the joystick, then derives the stick's value from where the picture ended
 * up and applies the dead band last. In stick mode the picture's position is therefore the source
 * of the value, while pad mode measures from the point first touched. The static list of joysticks
 * lets a new holder make the others give up the same finger.
 */
#include "control/touch_joystick.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/math/mathf.h"

namespace game {

using namespace engine;

void TouchJoystick::Describe(TypeInfo<TouchJoystick>& t) {
  t.summary("An on-screen stick (or touch pad) on an object with a ScreenImage.");
  t.field("padMode", &TouchJoystick::padMode).doc("a touch pad over the picture's rectangle instead of a stick");
  t.field("padArea", &TouchJoystick::padArea).doc("pad rectangle, pixels; taken from the picture at start");
  t.field("deadBand", &TouchJoystick::deadBand).doc("per axis: smaller magnitudes read as 0");
  t.field("rescaleOutsideDeadBand", &TouchJoystick::rescaleOutsideDeadBand).doc("per axis: 0 at the dead band's edge to 1 at full travel");
  t.field("value", &TouchJoystick::value).doc("deflection, -1..1 per axis").range(-1, 1);
  t.field("taps", &TouchJoystick::taps).doc("holds taken within the current tap window");
  t.state("ownerFinger", &TouchJoystick::ownerFinger).doc("finger id holding the joystick, -1 for none");
  t.state("tapWindowLeft", &TouchJoystick::tapWindowLeft).doc("seconds");
  t.state("padOrigin", &TouchJoystick::padOrigin).doc("where the finger held the pad first, pixels");
  t.state("restRect", &TouchJoystick::restRect).doc("the picture at rest, absolute pixels");
  t.global("joysticksListed", &TouchJoystick::joysticksListed).doc("every joystick of the scene has been found");
  t.global("tapWindow", &TouchJoystick::tapWindow).doc("seconds");
  t.method("Hide", &TouchJoystick::Hide);
  t.method("Release", &TouchJoystick::Release);
}
ENGINE_REGISTER_TYPE(TouchJoystick)

void TouchJoystick::Start() {
  picture = GetComponent<ScreenImage>();
  restRect = picture->pixelInset;
  const Vector3 at = transform()->position();
  // The transform's position counts as a fraction of the screen: 0.5 on a width of 1000 with an
  // inset of -50 rests at 450. It must be read before the position is zeroed below, or the offset
  // would be lost.
  restRect.x += at.x * static_cast<float>(Screen::width());
  restRect.y += at.y * static_cast<float>(Screen::height());
  // From now on the inset alone places the picture, in absolute pixels.
  Vector3 p = transform()->position();
  p.x = 0;
  transform()->setPosition(p);
  p = transform()->position();
  p.y = 0;
  transform()->setPosition(p);
  if (padMode) {
    // Without a texture the configured padArea stays in force.
    if (picture->texture) padArea = restRect;
  } else {
    halfSize = Vector2(restRect.width * 0.5f, restRect.height * 0.5f);
    restCenter = Vector2(restRect.x + halfSize.x, restRect.y + halfSize.y);
    // Half a picture of travel each way makes the ends read exactly -1 and 1. A picture 100 wide
    // resting at 450 moves between 400 and 500; at 500 its value is (500 + 50 - 500) / 50 = 1.
    travel.min = Vector2(restRect.x - halfSize.x, restRect.y - halfSize.y);
    travel.max = Vector2(restRect.x + halfSize.x, restRect.y + halfSize.y);
  }
}

void TouchJoystick::Update() {
  // The list is shared, so whichever joystick updates first after a reset rebuilds it for all.
  if (!joysticksListed) {
    allJoysticks.clear();
    for (TouchJoystick* j : Object::FindObjectsOfType<TouchJoystick>()) allJoysticks.emplace_back(j);
    joysticksListed = true;
  }
  if (tapWindowLeft > 0) {
    tapWindowLeft -= Time::deltaTime();
  } else {
    // Cleared before the touches are read, so a finger still held can raise the count again from
    // its own tapCount.
    taps = 0;
  }
  const int count = Input::touchCount();
  // Also frees the joystick when a finger disappears without an Ended or Canceled phase being
  // seen.
  if (count == 0) Release();
  for (int i = 0; i < count; ++i) {
    const Touch touch = Input::GetTouch(i);
    if (Hits(touch.position) && ownerFinger != touch.fingerId) TakeHold(touch.fingerId, touch.position);
    // Ownership goes by finger id, so a finger that slides off the picture keeps control until it
    // lifts.
    if (ownerFinger != touch.fingerId) continue;
    if (touch.tapCount > taps) taps = touch.tapCount;
    if (padMode) {
      // Half the pad's width is full deflection: on a pad 200 wide, 50 pixels right of the first
      // touch gives 0.5.
      value.x = Mathf::Clamp((touch.position.x - padOrigin.x) / (padArea.width / 2), -1.0f, 1.0f);
      value.y = Mathf::Clamp((touch.position.y - padOrigin.y) / (padArea.height / 2), -1.0f, 1.0f);
    } else {
      Follow(touch.position);
    }
    // Comes after the value is set, so the joystick already reads 0 in the frame the finger lifts.
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) Release();
  }
  if (!padMode) {
    value.x = (picture->pixelInset.x + halfSize.x - restCenter.x) / halfSize.x;
    value.y = (picture->pixelInset.y + halfSize.y - restCenter.y) / halfSize.y;
  }
  ApplyDeadBand();
}

bool TouchJoystick::Hits(const Vector2& position) const {
  if (padMode) return padArea.Contains(position);
  return picture->HitTest(Vector3(position.x, position.y, 0));
}

void TouchJoystick::TakeHold(int finger, const Vector2& position) {
  if (padMode) {
    picture->color.a = 0.15f;
    padOrigin = position;
  }
  ownerFinger = finger;
  // The window runs from the first hold and is not extended: with 0.3 seconds, a second hold 0.2
  // after the first counts as 2, one at 0.4 starts over at 1.
  if (tapWindowLeft > 0) {
    ++taps;
  } else {
    taps = 1;
    tapWindowLeft = tapWindow;
  }
  // The list may hold joysticks destroyed since it was made; their handles read null.
  for (const Ref<TouchJoystick>& other : std::vector<Ref<TouchJoystick>>(allJoysticks)) {
    if (other && other.get() != this) other->OnFingerClaimed(finger);
  }
}

// Centres the picture under the finger, each axis kept within its travel.
void TouchJoystick::Follow(const Vector2& position) {
  const Vector2 corner(position.x - halfSize.x, position.y - halfSize.y);
  Rect inset = picture->pixelInset;
  inset.x = Mathf::Clamp(corner.x, travel.min.x, travel.max.x);
  picture->pixelInset = inset;
  inset = picture->pixelInset;
  inset.y = Mathf::Clamp(corner.y, travel.min.y, travel.max.y);
  picture->pixelInset = inset;
}

// With a band of 0.2 and rescaling, -0.6 becomes -(0.6 - 0.2) / 0.8 = -0.5. Without rescaling it
// stays -0.6, and the output jumps from 0 to 0.2 at the edge.
void TouchJoystick::ApplyDeadBand() {
  for (int axis = 0; axis < 2; ++axis) {
    float& v = axis == 0 ? value.x : value.y;
    const float band = axis == 0 ? deadBand.x : deadBand.y;
    const float m = Mathf::Abs(v);
    if (m < band) {
      v = 0;
    } else if (rescaleOutsideDeadBand) {
      // A band of 1 or more would divide by zero or flip the sign: keep the divisor positive.
      v = Mathf::Sign(v) * (m - band) / Mathf::Max(1 - band, 1e-6f);
    }
  }
}

void TouchJoystick::Hide() {
  gameObject()->SetActive(false);
  // Makes the next joystick to update rebuild the shared list.
  joysticksListed = false;
}

// May run every frame while nothing touches the screen, so it must stay harmless to repeat. It
// leaves taps and the window alone; otherwise a second tap could never be counted.
void TouchJoystick::Release() {
  picture->pixelInset = restRect;
  ownerFinger = -1;
  value = Vector2(0, 0);
  padOrigin = Vector2(0, 0);
  if (padMode) picture->color.a = 0.025f;
}

void TouchJoystick::OnFingerClaimed(int finger) {
  // The check keeps a joystick held by a different finger from being dropped.
  if (ownerFinger == finger) Release();
}

}  // namespace game
