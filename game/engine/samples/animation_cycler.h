#pragma once
// Sample component for the animation scene (scenes/animation.scene.json): cross-fades the
// object's Animation through a list of clips, holding each for its time, round and round.
#include <string>
#include <vector>

#include "engine/core/script_component.h"

namespace engine {

class AnimationCycler : public ScriptComponent {
  ENGINE_TYPE(AnimationCycler, ScriptComponent)
 public:
  static void Describe(TypeInfo<AnimationCycler>& t);

  std::vector<std::string> sequence{"idle", "walk", "run", "jump"};  // clip names, in order
  std::vector<float> seconds{2, 2.5f, 2.5f, 1};  // how long each is held; the last repeats
  float fadeLength = 0.3f;                       // seconds of each cross-fade

  int current = -1;    // index into sequence of the clip shown
  std::string clip;    // name of the clip shown
  float changeAt = 0;  // game time of the next change

  void Update() override;
};

}  // namespace engine
