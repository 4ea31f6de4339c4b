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
}

void AnimationCycler::Update() {
  if (sequence.empty() || Time::time() < changeAt) return;
  auto* animation = GetComponent<Animation>();
  if (!animation) return;
  current = (current + 1) % static_cast<int>(sequence.size());
  const std::string& name = sequence[static_cast<size_t>(current)];
  animation->CrossFade(name, fadeLength);
  float hold =
      seconds.empty() ? 2.0f : seconds[std::min(static_cast<size_t>(current), seconds.size() - 1)];
  changeAt = Time::time() + hold;
}

}  // namespace engine
