/*
 * Turns held keys into touch events and queues them as input. Both components keep a flag for
 * whether their fingers are down, and from it choose between Began, Moved and Ended, so that a
 * touch has a proper start and end. The keys are read afresh in each Update; what carries over is
 * that flag, the holds still owed, and the angle and spread of a gesture.
 */
#include "control/desktop_fingers.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"

namespace game {

using namespace engine;

namespace {
// A release carries no position: hasPosition is false for it, so the point passed with Ended is
// only a filler.
InputEvent FingerEvent(int finger, TouchPhase phase, Vector2 position) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.id = finger;
  e.phase = phase;
  e.position = position;
  e.hasPosition = phase != TouchPhase::Ended && phase != TouchPhase::Canceled;
  return e;
}
// Key code 0 means no key. The results are subtracted as 0 or 1, so two opposite keys held
// together cancel out.
bool Held(int key) { return key != 0 && Input::GetKey(key); }
}  // namespace

void KeyboardStick::Describe(TypeInfo<KeyboardStick>& t) {
  t.summary("Holds a finger on the TouchJoystick of its object while direction keys are down, pushed to the edge of the stick's travel in their direction");
  t.field("upKey", &KeyboardStick::upKey).doc("held: the finger is pushed up on the stick");
  t.field("downKey", &KeyboardStick::downKey).doc("held: pushed down");
  t.field("leftKey", &KeyboardStick::leftKey).doc("held: pushed left");
  t.field("rightKey", &KeyboardStick::rightKey).doc("held: pushed right");
  t.field("tapKey", &KeyboardStick::tapKey).doc("a press gives quick holds; held with no direction, a resting hold");
  t.field("holdsPerPress", &KeyboardStick::holdsPerPress).doc("two make a press a double tap");
  t.field("finger", &KeyboardStick::finger).doc("finger id of the made touches");
}
ENGINE_REGISTER_TYPE(KeyboardStick)

Vector2 KeyboardStick::Centre() const {
  const Rect r = GetComponent<TouchJoystick>()->restRect;
  return Vector2(r.x + r.width / 2, r.y + r.height / 2);
}

// down_ is updated together with the queued event, and Update relies on it to pick the next phase.
void KeyboardStick::Send(TouchPhase phase, Vector2 position) {
  Input::Queue(FingerEvent(finger, phase, position));
  down_ = phase != TouchPhase::Ended;
}

void KeyboardStick::Update() {
  // Presses add up, so quick ones are not lost while earlier holds are still playing.
  if (tapKey != 0 && Input::GetKeyDown(tapKey)) holdsLeft_ += holdsPerPress;
  const Vector2 dir(static_cast<float>(Held(rightKey) - Held(leftKey)), static_cast<float>(Held(upKey) - Held(downKey)));
  const Rect rest = GetComponent<TouchJoystick>()->restRect;
  // A hold takes two frames and is counted off at its release. With holdsPerPress 2, one press
  // plays Began, Ended, Began, Ended over four frames. If the key is still down after that, the
  // branch below starts a resting hold. A direction takes precedence, and holds still owed wait
  // until it is released.
  if (holdsLeft_ > 0 && dir == Vector2::zero()) {
    // A quick hold: down one frame, up the next.
    if (down_) {
      Send(TouchPhase::Ended, Centre());
      --holdsLeft_;
    } else {
      Send(TouchPhase::Began, Centre());
    }
  } else if (dir != Vector2::zero() || Held(tapKey)) {
    // The finger lands on the centre, where the stick takes it, and slides out from there.
    const Vector2 at(Centre().x + dir.x * rest.width / 2, Centre().y + dir.y * rest.height / 2);
    // The offset is half the rest rectangle along each axis. For a rectangle 200 wide centred on
    // 110, the right key first puts the finger at x 110 and a frame later moves it to 210. With
    // two directions held, the finger aims at the rectangle's corner.
    if (down_) {
      Send(TouchPhase::Moved, at);
    } else {
      Send(TouchPhase::Began, Centre());
    }
  } else if (down_) {
    Send(TouchPhase::Ended, Centre());
  }
}

void KeyboardGestures::Describe(TypeInfo<KeyboardGestures>& t) {
  t.summary("Two fingers about the screen centre: the twist keys turn them, the pinch keys spread or close them, a step each frame while held.");
  t.field("twistLeftKey", &KeyboardGestures::twistLeftKey).doc("held: two fingers turn left about the screen's centre");
  t.field("twistRightKey", &KeyboardGestures::twistRightKey).doc("held: two fingers turn right");
  t.field("pinchInKey", &KeyboardGestures::pinchInKey).doc("held: two fingers close (zoom out)");
  t.field("pinchOutKey", &KeyboardGestures::pinchOutKey).doc("held: two fingers spread (zoom in)");
  t.field("degreesPerFrame", &KeyboardGestures::degreesPerFrame).doc("twist step");
  t.field("pixelsPerFrame", &KeyboardGestures::pixelsPerFrame).doc("pinch step, per finger");
  t.field("startSpread", &KeyboardGestures::startSpread).doc("pixels from the centre to each finger");
  t.field("firstFinger", &KeyboardGestures::firstFinger).doc("the second is firstFinger + 1");
}
ENGINE_REGISTER_TYPE(KeyboardGestures)

void KeyboardGestures::Update() {
  const float twist = static_cast<float>(Held(twistLeftKey) - Held(twistRightKey));
  const float pinch = static_cast<float>(Held(pinchOutKey) - Held(pinchInKey));
  const Vector2 centre(Screen::width() * 0.5f, Screen::height() * 0.5f);
  // Opposite keys cancel to zero, so holding both of a pair lifts the fingers just as letting go
  // does. Both fingers end in the same frame.
  if (twist == 0 && pinch == 0) {
    if (down_) {
      Input::Queue(FingerEvent(firstFinger, TouchPhase::Ended, centre));
      Input::Queue(FingerEvent(firstFinger + 1, TouchPhase::Ended, centre));
      down_ = false;
    }
    return;
  }
  TouchPhase phase = TouchPhase::Moved;
  // The first frame only places the fingers, level with the centre and startSpread to either side;
  // the steps begin with the next. On an 800 by 600 screen with spread 120 they land at x 280 and
  // 520. Starting afresh keeps one gesture's turn out of the next.
  if (!down_) {
    angle_ = 0;
    spread_ = startSpread;
    phase = TouchPhase::Began;
    down_ = true;
  } else {
    // The factor turns degrees into radians for the sine and cosine below.
    angle_ += twist * degreesPerFrame * 0.017453292f;
    // The floor of 10 pixels stops a long pinch from bringing the fingers together or making them
    // swap sides.
    spread_ = std::fmax(10.0f, spread_ + pinch * pixelsPerFrame);
  }
  // One finger is at the centre minus this arm and the other at the centre plus it, so their
  // midpoint stays put while they turn or spread. A spread of 124 means a gap of 248 pixels.
  const Vector2 arm(spread_ * std::cos(angle_), spread_ * std::sin(angle_));
  Input::Queue(FingerEvent(firstFinger, phase, centre - arm));
  Input::Queue(FingerEvent(firstFinger + 1, phase, centre + arm));
}

}  // namespace game
