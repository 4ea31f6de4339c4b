#pragma once
// MainMenu: the menu scene's component. It draws every menu screen in one GUI pass, slides between
// them, runs the press-and-hold play button, sells the shop's items, switches themes behind a
// cover and starts runs. It also holds the values handed from the menu to a run, which live for
// the whole process and are never saved.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/script_component.h"
#include "engine/gui/gui_skin.h"
#include "engine/render/screen_image.h"

namespace game {

class MainMenu : public engine::ScriptComponent {
  ENGINE_TYPE(MainMenu, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<MainMenu>& t);

  // The run hand-off.
  static inline int uiScale = 0;  // 1 on the tablet family (generation 10), else 3; set by the menu
  static inline std::string selectedRunner;
  static inline bool useUpgrade = false;
  static inline bool useAbility = false;
  static inline bool challengeRun = false;
  static inline std::string currentTheme;
  static inline std::string pendingTheme;
  static inline std::shared_ptr<engine::GuiSkin> sharedStandardSkin;
  static inline std::shared_ptr<engine::GuiSkin> sharedLargeSkin;
  // The interface scale of this device: 1 on the tablet family (generation 10), else 3.
  static int DeviceUiScale();
  // The scale a run lays out with: the one handed over, or the device's when the game scene was
  // started without the menu.
  static int RunUiScale() { return uiScale != 0 ? uiScale : DeviceUiScale(); }

  // Scene references.
  std::shared_ptr<engine::GuiSkin> standardSkin;
  std::shared_ptr<engine::GuiSkin> largeSkin;
  engine::Ref<engine::ScreenImage> coverOverlay;
  std::shared_ptr<engine::AudioClip> clickSound;

  // Run-time state, set by the start.
  std::string currentScreen;
  std::string targetScreen;  // where the running slide leads
  std::string secondRunnerStatus, upgradeStatus, abilityStatus, rewardStatus;
  int playButtonState = 0;  // 1 held in the last pass, 2 not held, 0 before the first pass
  bool playPressed = false;
  int playButtonX = 0, playButtonY = 0, playButtonWidth = 0, playButtonHeight = 0;
  int themeFadeState = 0;  // 0 idle, 1 covering, 2 uncovering
  int slideOffset = 0;
  int slideState = 0;  // 0 idle, 1 leaving left, 2 entering from the right, 3 leaving right, 4 entering from the left
  int panelWidth = 0;

  void Start() override;
  void Update() override;
  void OnGui() override;

  // Navigation: the click, then a slide out to the left (forward) or to the right (back).
  void goForward();
  void goBack();

 private:
  void UpdateStatusTexts();
  void UpdatePlayButton();
  void UpdateCoverFade();
  void UpdateSlide();

  void MainScreenGui();
  void ThemeRowGui();
  void RunnerSelectGui();
  void QuestionGui(const char* question, bool& answer, const std::string& backTarget);
  void ShopGui();
  void MessageGui(const char* text);
  void ConfirmGui(const std::string& text, void (MainMenu::*ok)());
  void ChallengeGui();
  void BuySecondRunner();
  void BuyAbility();
  void BuyUpgrade();
};

}  // namespace game
