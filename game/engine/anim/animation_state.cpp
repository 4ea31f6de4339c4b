#include "engine/anim/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

AnimationState::AnimationState(std::string name, std::shared_ptr<AnimationClip> clip, WrapMode mode)
    : name_(std::move(name)), clip_(std::move(clip)) {
  if (mode == WrapMode::Default && clip_) mode = clip_->wrapMode;
  wrapMode = mode == WrapMode::Default ? WrapMode::Once : mode;
}

void AnimationState::setWeight(float w) {
  weight_ = w;
  fade_.active = false;
}

float AnimationState::SampleTime() const {
  const float len = length();
  if (len <= 0) return 0;
  switch (wrapMode) {
    case WrapMode::Loop:
      return Mathf::Repeat(time, len);
    case WrapMode::PingPong:
      return Mathf::PingPong(time, len);
    default:
      return std::clamp(time, 0.0f, len);
  }
}

void AnimationState::Stop() {
  enabled = false;
  time = 0;
  weight_ = 0;
  fade_.active = false;
  reachedEnd_ = false;
}

void AnimationState::FadeTo(float target, float duration, bool stopAtEnd) {
  // Asked again for the fade already under way (a script cross-fades every frame): keep its
  // schedule, or it would never finish.
  if (fade_.active && fade_.to == target) {
    fade_.stopAtEnd = stopAtEnd;
    return;
  }
  if (duration <= 0 || (!fade_.active && weight_ == target)) {
    weight_ = target;
    fade_.active = false;
    if (stopAtEnd && target <= 0) reachedEnd_ = true;  // hands its numbers back, then stops
    return;
  }
  fade_ = Fade{true, stopAtEnd, weight_, target, 0, duration};
}

bool AnimationState::Advance(float dt) {
  if (reachedEnd_) return false;
  if (fade_.active) {
    fade_.elapsed += dt;
    float s = std::min(fade_.elapsed / fade_.duration, 1.0f);
    weight_ = fade_.from + (fade_.to - fade_.from) * s;
    if (s >= 1) {
      fade_.active = false;
      // One more frame at weight 0 writes the pose without it; then it stops.
      if (fade_.stopAtEnd && weight_ <= 0) reachedEnd_ = true;
    }
  }
  time += dt * speed;
  const float len = length();
  if (wrapMode == WrapMode::ClampForever) {
    time = std::clamp(time, 0.0f, len);
  } else if (wrapMode == WrapMode::Once && (time >= len || time < 0)) {
    time = std::clamp(time, 0.0f, len);
    reachedEnd_ = true;
  }
  return true;
}

}  // namespace engine
