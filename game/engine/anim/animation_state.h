#pragma once
// AnimationState: one clip as an Animation plays it, found by the clip's name. Its time, speed,
// weight and layer are the animation's to blend; scripts read and set them between frames.
#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/wrap_mode.h"

namespace engine {

class AnimationState {
 public:
  AnimationState(std::string name, std::shared_ptr<AnimationClip> clip, WrapMode mode);

  float speed = 1;       // clip seconds per second of game time; negative plays backwards
  float time = 0;        // seconds into the clip; keeps counting through loops
  bool enabled = false;  // playing: its time advances and it takes part in the blend
  int layer = 0;         // higher layers take their weight first
  WrapMode wrapMode;     // never Default: a state made with Default takes its clip's, or Once

  const std::string& name() const { return name_; }
  const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
  float length() const { return clip_ ? clip_->length : 0.0f; }
  // Time over length: 1 at the end of the first pass, 2.5 half-way through the third.
  float normalizedTime() const { return length() > 0 ? time / length() : 0.0f; }
  void setNormalizedTime(float t) { time = t * length(); }
  // The blend weight. Setting it ends a fade that was moving it.
  float weight() const { return weight_; }
  void setWeight(float w);
  bool fading() const { return fade_.active; }

  // The time at which the clip is sampled, after wrapping.
  float SampleTime() const;

 private:
  friend class Animation;
  struct Fade {
    bool active = false;
    bool stopAtEnd = false;  // a cross-fade's losers stop once they reach weight 0
    float from = 0, to = 0, elapsed = 0, duration = 0;
  };
  void Stop();
  void FadeTo(float target, float duration, bool stopAtEnd);
  // Advances time and fades by `dt`; returns false once the state should stop.
  bool Advance(float dt);

  std::string name_;
  std::shared_ptr<AnimationClip> clip_;
  float weight_ = 0;
  Fade fade_;
  bool reachedEnd_ = false;  // ran out or faded out: written once more this frame, then stopped
  uint64_t boundVersion_ = 0;
};

}  // namespace engine
