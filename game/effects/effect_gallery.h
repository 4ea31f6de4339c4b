#pragma once
// EffectGallery: shows the image effects on its camera one at a time. A key (Tab) or the
// on-screen button moves to the next one, then to none; the up and down arrows change the
// shown effect's main setting. The name and the setting are shown at the top.
#include <functional>
#include <string>
#include <vector>

#include "effects/screen_effect_base.h"
#include "engine/core/script_component.h"

namespace game {

class EffectGallery : public engine::ScriptComponent {
  ENGINE_TYPE(EffectGallery, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<EffectGallery>& t);
  // Settings.
  int startIndex = 0;  // the effect shown first, in component order
  // State.
  int current = 0;  // shown effect; the count of effects means none
  std::string shownName;
  std::string settingText;

  void Start() override;
  void Update() override;
  void OnGui() override;

  void Show(int index);
  void Next() { Show(current + 1); }
  // Moves the shown effect's main setting by `steps` steps.
  void Adjust(int steps);
  int effectCount() const { return static_cast<int>(effects_.size()); }

 private:
  struct MainSetting {
    std::string name;
    std::function<float()> get;
    std::function<void(float)> set;
    float step, low, high;
  };
  static MainSetting SettingOf(ScreenEffectBase* effect);
  void Caption();
  std::vector<engine::Ref<ScreenEffectBase>> effects_;
  std::vector<MainSetting> settings_;
};

}  // namespace game
