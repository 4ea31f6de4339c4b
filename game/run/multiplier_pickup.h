#pragma once
// MultiplierPickup: a trigger on a course segment that raises the score multiplier each time the
// runner passes through it. After the run it is pushed away and removed.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/script_component.h"

namespace game {

class MultiplierPickup : public engine::ScriptComponent {
  ENGINE_TYPE(MultiplierPickup, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<MultiplierPickup>& t);
  // Nothing raises it in this game; pickups keep the places the scene gives them.
  static inline bool replacePickupsRequested = false;

  std::shared_ptr<engine::AudioClip> pickupSound;
  int pickupX = 0;

  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  // A random world x for a pickup outside the segment the runner is in.
  void Replace();
};

}  // namespace game
