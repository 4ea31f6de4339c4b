#pragma once
// SplashScreen: the launch scene's component. It fades two full-screen images in and out one after
// the other, then loads the menu; the two device generations the game does not run on get a
// refusal and a quit button instead of the menu.
#include <memory>

#include "engine/core/script_component.h"
#include "engine/gui/gui_skin.h"
#include "engine/render/screen_image.h"
#include "engine/render/texture2d.h"

namespace game {

class SplashScreen : public engine::ScriptComponent {
  ENGINE_TYPE(SplashScreen, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<SplashScreen>& t);

  // Scene references.
  engine::Ref<engine::ScreenImage> splashImage;
  std::shared_ptr<engine::Texture2D> firstSplash;
  std::shared_ptr<engine::Texture2D> secondSplash;
  std::shared_ptr<engine::GuiSkin> standardSkin;
  std::shared_ptr<engine::GuiSkin> largeSkin;

  // Run-time state.
  bool fadingIn = false;
  bool fadingOut = false;
  bool splashDone = false;
  int uiScale = 0;  // a private copy of the menu's rule: 1 on generation 10, else 3

  void Start() override;
  void Update() override;
  void OnGui() override;
  engine::Coroutine HoldSplash();
};

}  // namespace game
