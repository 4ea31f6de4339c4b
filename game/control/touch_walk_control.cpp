/*
 * Turns touches into walking, jumping, twisting and pinching with a small state machine. Update
 * picks the state from the number of fingers, their phases and how far the pair has moved since it
 * touched down, then runs WalkStep on every path, so a walk goes on after the finger has lifted.
 * GestureCamera changes only targetYaw or the zoom rig, and LateUpdate eases the view pivot toward
 * targetYaw. Start must run before Update, because it fetches the components they use, and
 * cameraObject must be set before Start.
 */
#include "control/touch_walk_control.h"

#include <vector>

#include "control/stick_controls.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "literals.h"

namespace game {

using namespace engine;

void TouchWalkControl::Describe(TypeInfo<TouchWalkControl>& t) {
  t.summary("Walks a CharacterController capsule to the ground point under a held finger, jumps from an on-screen button, and reads two fingers as a twist (turning the view pivot) or a pinch (zooming the LineOfSightZoomCamera).");
  t.field("cameraObject", &TouchWalkControl::cameraObject).doc("carries a Camera and a LineOfSightZoomCamera");
  t.field("viewPivot", &TouchWalkControl::viewPivot).doc("turned about world up by the twist");
  t.field("jumpButton", &TouchWalkControl::jumpButton).doc("the on-screen image a tap on which jumps");
  t.field("walkSpeed", &TouchWalkControl::walkSpeed).doc("units per second");
  t.field("jumpImpulse", &TouchWalkControl::jumpImpulse).doc("units per second, upward");
  t.field("airControl", &TouchWalkControl::airControl).doc("factor on walking in the air");
  t.field("minMoveDistance", &TouchWalkControl::minMoveDistance).doc("a new target must be farther than this from the character");
  t.field("holdDelay", &TouchWalkControl::holdDelay).doc("seconds a single finger stays down before it walks");
  t.field("zoomEnabled", &TouchWalkControl::zoomEnabled).doc("two fingers pinching zoom the camera");
  t.field("zoomThreshold", &TouchWalkControl::zoomThreshold).doc("pixels of distance change before a pinch counts");
  t.field("zoomRate", &TouchWalkControl::zoomRate).doc("zoom units per pixel of change per second");
  t.field("rotateEnabled", &TouchWalkControl::rotateEnabled).doc("two fingers twisting turn the view");
  t.field("rotateThreshold", &TouchWalkControl::rotateThreshold).doc("degrees the pair must turn before a twist counts");
  t.state("zoomRig", &TouchWalkControl::zoomRig).doc("the camera zoom a pinch drives");
  t.state("viewCamera", &TouchWalkControl::viewCamera).doc("the camera whose view taps are read through");
  t.state("body", &TouchWalkControl::body).doc("the character's model, turned to face its way");
  t.state("mover", &TouchWalkControl::mover).doc("the CharacterController it moves");
  t.state("walkTarget", &TouchWalkControl::walkTarget).doc("the point walked to, world units");
  t.state("walking", &TouchWalkControl::walking).doc("walking to walkTarget");
  t.state("targetYaw", &TouchWalkControl::targetYaw).doc("degrees, 0..360").range(0, 360);
  t.state("yawVelocity", &TouchWalkControl::yawVelocity).doc("the view's turn speed after a twist, degrees per second");
  t.state("airVelocity", &TouchWalkControl::airVelocity).doc("velocity kept through a jump, units per second");
  t.state("state", &TouchWalkControl::state).doc("0 no finger, 1 one finger down, 2 walking, 3 two fingers waiting for a gesture, 4 zooming, 5 turning, 6 waiting for every finger to lift");
  t.state("firstTouchTime", &TouchWalkControl::firstTouchTime).doc("game time of the first finger's touch");
  t.method("ResetTouchState", &TouchWalkControl::ResetTouchState);
  t.method("StopControl", &TouchWalkControl::StopControl);
}
ENGINE_REGISTER_TYPE(TouchWalkControl)

TouchWalkControl::TouchWalkControl() { ResetTouchState(); }

void TouchWalkControl::Start() {
  body = transform();
  zoomRig = cameraObject->GetComponent<LineOfSightZoomCamera>();
  viewCamera = cameraObject->GetComponent<Camera>();
  mover = GetComponent<CharacterController>();
  ResetTouchState();
  // Without an object of that name the character stays where it was placed.
  if (GameObject* spawn = GameObject::Find(literals::spawnPointName)) body->setPosition(spawn->transform()->position());
}

// Clears only the finger tracking: walking and walkTarget are left alone, so lifting the finger
// does not stop the character. The id -1 marks a slot that holds no finger. Update calls this on
// every frame without touches, which is also how WaitNoFingers is left.
void TouchWalkControl::ResetTouchState() {
  state = TouchWalkState::WaitFirstTouch;
  fingerIds = {-1, -1};
}

void TouchWalkControl::StopControl() { setEnabled(false); }

void TouchWalkControl::TurnToMotion() { TurnBodyToMotion(*body, *mover); }

namespace {
bool Lifted(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }
// Ended counts as tracked although Lifted is true for it as well, so a finger's last position
// still takes part in a gesture. Began and Canceled do not count.
bool Tracked(const Touch& t) {
  return t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary || t.phase == TouchPhase::Ended;
}
// The angle between two directions, in radians; null when either has no length, so that two
// fingers on one spot never count as a twist.
bool TurnBetween(const Vector2& a, const Vector2& b, float& radians, float& cosine) {
  const float la = a.magnitude(), lb = b.magnitude();
  if (la <= 0 || lb <= 0) return false;
  // Rounding can push the cosine of two parallel directions slightly past 1, where an arc cosine
  // has no value, hence the clamp below. The caller gets the unclamped cosine and tests it against
  // 1 to skip pairs that have not turned.
  cosine = Vector2::Dot(Vector2(a.x / la, a.y / la), Vector2(b.x / lb, b.y / lb));
  radians = Mathf::Acos(Mathf::Clamp(cosine, -1.0f, 1.0f));
  return true;
}
}  // namespace

// The states are tested by separate ifs in order, not by a switch, so one frame can pass through
// several. Two fingers landing together go from WaitFirstTouch through WaitSecondTouch to
// WaitGesture in a single call.
void TouchWalkControl::Update() {
  const int n = Input::touchCount();
  if (n == 0) {
    ResetTouchState();
    WalkStep();
    return;
  }
  const std::vector<Touch> touches = Input::touches();
  Touch first, second;
  bool gotFirst = false, gotSecond = false;

  if (state == TouchWalkState::WaitFirstTouch) {
    for (const Touch& t : touches) {
      // A finger already on its way up cannot open a new sequence.
      if (Lifted(t)) continue;
      state = TouchWalkState::WaitSecondTouch;
      firstTouchTime = Time::time();
      fingerIds[0] = t.fingerId;
      fingerStartPositions[0] = t.position;
      fingerStartFrames[0] = Time::frameCount();
      break;
    }
  }
  if (state == TouchWalkState::WaitSecondTouch) {
    for (const Touch& t : touches) {
      if (t.phase == TouchPhase::Canceled) continue;
      if (n >= 2 && t.fingerId != fingerIds[0]) {
        state = TouchWalkState::WaitGesture;
        fingerIds[1] = t.fingerId;
        fingerStartPositions[1] = t.position;
        fingerStartFrames[1] = Time::frameCount();
        break;
      }
      // A lone finger walks once it has been held long enough, or at once when it lifts, so a
      // quick tap works too. With holdDelay 0.25 and a touch at 10.0, walking begins on the first
      // frame after 10.25. On the lifting frame the touch is still counted, so WalkStep can read
      // its position.
      if (n == 1 && t.fingerId == fingerIds[0] &&
          (firstTouchTime + holdDelay < Time::time() || t.phase == TouchPhase::Ended)) {
        state = TouchWalkState::Walking;
        break;
      }
    }
  }
  if (state == TouchWalkState::WaitGesture) {
    for (const Touch& t : touches) {
      // Began is not a tracked phase, so the first finger is accepted here only in the frame it
      // was recorded. A second finger already stored in fingerIds is passed over while it is in
      // Began, and the comparison waits for a later frame.
      if (t.phase == TouchPhase::Began) {
        if (t.fingerId == fingerIds[0] && fingerStartFrames[0] == Time::frameCount()) {
          first = t;
          gotFirst = true;
        } else if (t.fingerId != fingerIds[0] && t.fingerId != fingerIds[1]) {
          fingerIds[1] = t.fingerId;
          second = t;
          gotSecond = true;
        }
      }
      if (Tracked(t)) {
        if (t.fingerId == fingerIds[0]) {
          first = t;
          gotFirst = true;
        } else if (t.fingerId == fingerIds[1]) {
          second = t;
          gotSecond = true;
        }
      }
    }
    // Losing the first finger ends the sequence until the screen is clear. When only the second is
    // missing, the state stays and the next frame tries again.
    if (!gotFirst) {
      state = TouchWalkState::WaitNoFingers;
    } else if (gotSecond) {
      const Vector2 a = fingerStartPositions[1] - fingerStartPositions[0];
      const Vector2 b = second.position - first.position;
      float angle = 0, cosine = 1;
      // A pair on one spot has no direction and no distance to compare: neither twist nor pinch.
      if (TurnBetween(a, b, angle, cosine)) {
        // The twist is tested first, so it wins when both limits are passed in one frame. The
        // factor turns degrees into radians to match TurnBetween: a threshold of 1 degree is about
        // 0.01745.
        if (cosine < 1 && angle > rotateThreshold * 0.017453292f) state = TouchWalkState::Rotating;
        // Only the change of distance counts, in either direction. Fingers that started 200 pixels
        // apart and are now 260 apart differ by 60, which passes a threshold of 40.
        if (state == TouchWalkState::WaitGesture && Mathf::Abs(a.magnitude() - b.magnitude()) > zoomThreshold) {
          state = TouchWalkState::Zooming;
        }
      }
    }
  }
  // A gesture recognised just above already has both fingers, so it drives the camera in this same
  // frame. Later frames look the fingers up here by their ids.
  if (state == TouchWalkState::Rotating || state == TouchWalkState::Zooming) {
    for (const Touch& t : touches) {
      if (!Tracked(t)) continue;
      if (!gotFirst && t.fingerId == fingerIds[0]) {
        first = t;
        gotFirst = true;
      } else if (!gotSecond && t.fingerId == fingerIds[1]) {
        second = t;
        gotSecond = true;
      }
    }
    if (!gotFirst) {
      state = TouchWalkState::WaitNoFingers;
    } else if (gotSecond) {
      GestureCamera(first, second);
    }
  }
  WalkStep();
}

// Compares the pair with where it was one step earlier, found by taking each finger's
// deltaPosition away, so the changes add up frame by frame. The start positions matter only for
// choosing the gesture.
void TouchWalkControl::GestureCamera(const Touch& first, const Touch& second) {
  const Vector2 now = second.position - first.position;
  const Vector2 before = (second.position - second.deltaPosition) - (first.position - first.deltaPosition);
  if (rotateEnabled && state == TouchWalkState::Rotating) {
    float angle = 0, cosine = 1;
    if (TurnBetween(now, before, angle, cosine) && cosine < 1) {
      // The sign of the turn, 1 or -1. If the pair pointed along (1, 0) before and along (0, 1)
      // now, z is -1, so a targetYaw of 30 falls by 90 to -60 and is wrapped to 300.
      const float turn = Vector3::Cross(Vector3(now.x, now.y, 0), Vector3(before.x, before.y, 0)).normalized().z;
      targetYaw += angle * 57.29578f * turn;
      // One correction is enough, since an arc cosine gives at most 180 degrees per step.
      if (targetYaw < 0) {
        targetYaw += 360;
      } else if (targetYaw >= 360) {
        targetYaw -= 360;
      }
    }
  } else if (zoomEnabled && state == TouchWalkState::Zooming) {
    // Spreading the fingers by 10 pixels at a zoomRate of 2 and a frame of 0.02 seconds adds 0.4.
    zoomRig->zoom += (now.magnitude() - before.magnitude()) * zoomRate * Time::deltaTime();
  }
}

// Runs once per Update, with or without a finger. The touch part can only start a jump or set a
// target; the movement below works from walking, walkTarget and airVelocity alone.
void TouchWalkControl::WalkStep() {
  const float dt = Time::deltaTime();
  if (Input::touchCount() == 1 && state == TouchWalkState::Walking) {
    const Touch t = Input::GetTouch(0);
    const bool onButton = jumpButton->HitTest(Vector3(t.position.x, t.position.y, 0));
    if (mover->isGrounded() && onButton) {
      // A finger on the button never sets a walk target, even in the air, so a jump does not send
      // the character to the ground behind the image.
      Jump(*mover, airVelocity, jumpImpulse);
    } else if (!onButton && t.phase != TouchPhase::Began) {
      RaycastHit hit;
      if (Physics::Raycast(viewCamera->ScreenPointToRay(Vector3(t.position.x, t.position.y, 0)), &hit)) {
        if (Vector3::Distance(body->position(), hit.point) > minMoveDistance) walkTarget = hit.point;
        walking = true;
      }
    }
  }
  Vector3 move = Vector3::zero();
  if (walking) {
    move = walkTarget - body->position();
    // Height is left out, so a target on a slope or step neither tilts the walk nor keeps it from
    // arriving. An offset of (3, 5, 4) becomes (3, 0, 4), of length 5, and at walkSpeed 6 gives
    // (3.6, 0, 4.8).
    move.y = 0;
    // Arrival is a radius of one unit, not an exact point, which a frame's step could jump across
    // again and again.
    if (move.magnitude() < 1) {
      walking = false;
    } else {
      move = move.normalized() * walkSpeed;
    }
  }
  // In the air gravity builds up in airVelocity: -9.81 over 0.02 seconds adds about -0.196.
  // Walking is scaled down instead of stopped, so a speed of 6 becomes 1.5 at an airControl of
  // 0.25.
  if (!mover->isGrounded()) {
    airVelocity.y += Physics::gravity().y * dt;
    move.x *= airControl;
    move.z *= airControl;
  }
  MoveCapsule(*mover, move, airVelocity);
  // Comes after the move, because the facing is taken from the mover.
  TurnToMotion();
}

void TouchWalkControl::LateUpdate() {
  Vector3 e = viewPivot->eulerAngles();
  // Damps along the shorter way round, so going from 350 to 10 turns 20 degrees and not 340.
  // yawVelocity has to persist between frames for the motion to stay smooth. Pitch and roll are
  // written back as they were read.
  e.y = Mathf::SmoothDampAngle(e.y, targetYaw, yawVelocity, 0.3f, Time::deltaTime());
  viewPivot->setEulerAngles(e);
}

}  // namespace game
