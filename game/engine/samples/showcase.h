#pragma once
// Sample components for the showcase scene (scenes/showcase.scene.json): a camera that circles
// a point, a turntable and a GUI panel drawn in both skins that clicks when pressed; its large
// buttons leave for the game or its menu.
#include <string>

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/script_component.h"
#include "engine/math/vector3.h"

namespace engine {

class TurntableCamera : public ScriptComponent {
  ENGINE_TYPE(TurntableCamera, ScriptComponent)
 public:
  static void Describe(TypeInfo<TurntableCamera>& t);
  Vector3 center;
  float radius = 10;
  float height = 4;
  float degreesPerSecond = 20;
  float startAngle = 0;
  void LateUpdate() override;
};

class Turntable : public ScriptComponent {
  ENGINE_TYPE(Turntable, ScriptComponent)
 public:
  static void Describe(TypeInfo<Turntable>& t);
  Vector3 degreesPerSecond{0, 45, 0};
  void Update() override;
};

class ShowcasePanel : public ScriptComponent {
  ENGINE_TYPE(ShowcasePanel, ScriptComponent)
 public:
  static void Describe(TypeInfo<ShowcasePanel>& t);
  std::string goScene;    // the scene "Go" loads: the game itself
  std::string menuScene;  // the scene "Menu" loads
  int presses = 0;
  int heldFrames = 0;
  std::shared_ptr<AudioClip> click;  // played by the object's AudioSource on a press
  void OnGui() override;

 private:
  void Click();
};

}  // namespace engine
