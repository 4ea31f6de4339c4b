/*
 * Each Update waits for changeAt, then steps to the next clip, starts its fade and sets the next
 * change.
 */
#include "engine/samples/animation_cycler.h"

#include "engine/anim/animation.h"
#include "engine/core/time.h"

namespace engine {

ENGINE_REGISTER_TYPE(AnimationCycler)

void AnimationCycler::Describe(TypeInfo<AnimationCycler>& t) {
  t.field("sequence", &AnimationCycler::sequence).doc("clip names, in order")
      .field("seconds", &AnimationCycler::seconds).doc("how long each is held; the last repeats")
      .field("fadeLength", &AnimationCycler::fadeLength).doc("seconds of each cross-fade")
      .field("current", &AnimationCycler::current).doc("index into sequence of the clip shown")
      .field("changeAt", &AnimationCycler::changeAt).doc("game time of the next change");
  t.summary("Cross-fades the object's Animation through a list of clips, holding each for its time, round and round.");
  t.state("clip", &AnimationCycler::clip).doc("name of the clip shown");
}

void AnimationCycler::Update() {
  // With current at -1 and changeAt at 0, the first change shows clip 0 at once.
  if (sequence.empty() || Time::time() < changeAt) return;
  auto* animation = GetComponent<Animation>();
  // Leaves before advancing, so no clip is skipped while the Animation is absent.
  if (!animation) return;
  current = (current + 1) % static_cast<int>(sequence.size());
  clip = sequence[static_cast<size_t>(current)];
  animation->CrossFade(clip, fadeLength);
  float hold =
      seconds.empty() ? 2.0f : seconds[std::min(static_cast<size_t>(current), seconds.size() - 1)];
  // The hold includes the fade. By default changes fall at about 0, 2, 4.5, 7 and 8 seconds.
  changeAt = Time::time() + hold;
}

}  // namespace engine
