#pragma once
// ThemeMusic: plays the current theme's clip on the audio source of its object.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/script_component.h"

namespace game {

class ThemeMusic : public engine::ScriptComponent {
  ENGINE_TYPE(ThemeMusic, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ThemeMusic>& t);
  std::shared_ptr<engine::AudioClip> tier1Clip;
  std::shared_ptr<engine::AudioClip> defaultThemeClip;
  std::shared_ptr<engine::AudioClip> tier2Clip;
  std::shared_ptr<engine::AudioClip> tier3Clip;

  void Start() override;
  void Update() override;  // the menu may switch the theme while this scene runs
  const std::shared_ptr<engine::AudioClip>& ClipOf(const std::string& theme) const;

 private:
  void Apply();
  std::string applied_;
};

}  // namespace game
