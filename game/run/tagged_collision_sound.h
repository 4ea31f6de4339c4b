#pragma once
// TaggedCollisionSound: plays a clip whenever its object collides with an object of one tag.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/script_component.h"

namespace game {

class TaggedCollisionSound : public engine::ScriptComponent {
  ENGINE_TYPE(TaggedCollisionSound, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<TaggedCollisionSound>& t);
  std::shared_ptr<engine::AudioClip> impactClip;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace game
