/*
 * Draws the menu as a set of named screens and moves between them until the game scene is loaded.
 * OnGui picks the handler for currentScreen; a press usually sets targetScreen and calls goForward
 * or goBack, and Update then slides the old screen out, makes the target current and slides it in.
 * The loading screen is entered without a slide, by setting currentScreen directly. Update also
 * drives the Play button's size and the cover that hides a theme change. Ownership, level and
 * balance are read from Prefs whenever they are needed, while the choices for the next run are
 * left in class-wide values.
 */
#include "flow/main_menu.h"

#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/gui/gui.h"
#include "engine/input/device.h"
#include "engine/input/screen.h"
#include "engine/storage/prefs.h"
#include "flow/saved_progress.h"
#include "literals.h"

namespace game {

using namespace engine;
namespace lit = game::literals;

namespace {
float F(int v) { return static_cast<float>(v); }
// Read afresh on each call, so a purchase shows in the next text or price test without any cached
// copy to update.
int Balance() { return Prefs::GetInt(lit::coinsKey); }
int Level() { return Prefs::GetInt(lit::upgradeLevelKey); }

// Opacity steps are taken in double precision and stored as float.
void AddAlpha(ScreenImage& image, double step) {
  Color c = image.color;
  c.a = static_cast<float>(static_cast<double>(c.a) + step);
  image.color = c;
}

// Black for the active theme, white for the others; the alpha stays.
void Tint(const char* theme) {
  // This changes the GUI's shared colour, which stays in force for whatever is drawn next;
  // ThemeRowGui has to bring it back to white.
  float v = MainMenu::currentTheme == theme ? 0.0f : 1.0f;
  GUI::color().r = GUI::color().g = GUI::color().b = v;
}
}  // namespace

// The strings given here are the names that scene files, watch paths and calls by name use, so
// renaming one breaks whatever refers to it even though the code still compiles.
void MainMenu::Describe(TypeInfo<MainMenu>& t) {
  t.summary("The menu scene's component.");
  t.global("uiScale", &MainMenu::uiScale).doc("1 on the tablet family (generation 10), else 3; set by the menu");
  t.global("selectedRunner", &MainMenu::selectedRunner).doc("the runner the next run takes: sprinter or guardian");
  t.global("useUpgrade", &MainMenu::useUpgrade).doc("the next run carries shields");
  t.global("useAbility", &MainMenu::useAbility).doc("the next run has the blast");
  t.global("challengeRun", &MainMenu::challengeRun).doc("the next run is the shop's challenge");
  t.global("currentTheme", &MainMenu::currentTheme).doc("the theme shown: themeDay, themeDusk, themeNight or themeNeon");
  t.global("pendingTheme", &MainMenu::pendingTheme).doc("the theme the cover is changing to; empty for none");
  t.field("standardSkin", &MainMenu::standardSkin).doc("the skin of the standard interface");
  t.field("largeSkin", &MainMenu::largeSkin).doc("the skin of the large interface (scale 3)");
  t.field("coverOverlay", &MainMenu::coverOverlay).doc("the full-screen image that hides a theme change");
  t.field("clickSound", &MainMenu::clickSound).doc("played on a button press");
  t.state("currentScreen", &MainMenu::currentScreen).doc("the screen shown: main, shop, runnerSelect, notEnoughCoins, upgradeMaxed or loading");
  t.state("targetScreen", &MainMenu::targetScreen).doc("where the running slide leads");
  t.state("secondRunnerStatus", &MainMenu::secondRunnerStatus).doc("the shop's line about the second runner");
  t.state("upgradeStatus", &MainMenu::upgradeStatus).doc("the shop's line about the shield upgrade");
  t.state("abilityStatus", &MainMenu::abilityStatus).doc("the shop's line about the blast");
  t.state("rewardStatus", &MainMenu::rewardStatus).doc("the shop's line about the challenge reward");
  t.state("playButtonState", &MainMenu::playButtonState).doc("1 held in the last pass, 2 not held, 0 before the first pass");
  t.state("playPressed", &MainMenu::playPressed).doc("Play is held down");
  t.state("playButtonX", &MainMenu::playButtonX).doc("left edge of the Play button, pixels");
  t.state("playButtonY", &MainMenu::playButtonY).doc("top edge of the Play button, pixels");
  t.state("playButtonWidth", &MainMenu::playButtonWidth).doc("pixels");
  t.state("playButtonHeight", &MainMenu::playButtonHeight).doc("pixels");
  t.state("themeFadeState", &MainMenu::themeFadeState).doc("0 idle, 1 covering, 2 uncovering");
  t.state("slideOffset", &MainMenu::slideOffset).doc("how far the shop panel has slid in, pixels");
  t.state("slideState", &MainMenu::slideState).doc("0 idle, 1 leaving left, 2 entering from the right, 3 leaving right, 4 entering from the left");
  t.state("panelWidth", &MainMenu::panelWidth).doc("of the shop panel, pixels");
  t.method("goForward", &MainMenu::goForward);
  t.method("goBack", &MainMenu::goBack);
}
ENGINE_REGISTER_TYPE(MainMenu)

int MainMenu::DeviceUiScale() { return Device::generation() == 10 ? 1 : 3; }

void MainMenu::Start() {
  playButtonWidth = 100;
  playButtonState = 0;
  playButtonX = 100;
  playButtonY = 200;
  playPressed = false;
  uiScale = DeviceUiScale();
  // Needs uiScale from the line above: the resting height is 30 at scale 1 and 90 at scale 3.
  // UpdatePlayButton tests against the same product.
  playButtonHeight = 30 * uiScale;
  // pendingTheme is set as well because UpdateCoverFade copies it into currentTheme when it finds
  // the cover opaque, even if no change was asked for.
  currentTheme = pendingTheme = lit::defaultTheme;
  themeFadeState = 0;
  currentScreen = targetScreen = lit::mainScreen;
  // This value is class-wide and would otherwise outlast the run, so a challenge has to be chosen
  // again in ChallengeGui each time the menu starts.
  challengeRun = false;
  slideOffset = 0;
  slideState = 0;
  panelWidth = 0;
}

// Starts a slide to the left towards targetScreen, which the caller must have set before. A
// missing audio source throws before slideState changes, so no slide begins then.
void MainMenu::goForward() {
  auto* audio = GetComponent<AudioSource>();
  if (!audio) throw MissingReferenceError("'" + gameObject()->name + "' has no audio source");
  audio->PlayOneShot(clickSound, 1.0f);
  slideState = 1;
}

// The counterpart of goForward: the old screen leaves to the right and targetScreen comes in from
// the left. The caller sets targetScreen here too.
void MainMenu::goBack() {
  auto* audio = GetComponent<AudioSource>();
  if (!audio) throw MissingReferenceError("'" + gameObject()->name + "' has no audio source");
  audio->PlayOneShot(clickSound, 1.0f);
  slideState = 3;
}

// ---- update ----

void MainMenu::Update() {
  UpdateStatusTexts();
  // The size is set anew on each update, so the cover goes on filling the screen when its size
  // changes. The inset is copied, changed and written back as a whole, which leaves its position
  // alone.
  Rect inset = coverOverlay->pixelInset;
  inset.width = F(Screen::width());
  coverOverlay->pixelInset = inset;
  inset = coverOverlay->pixelInset;
  inset.height = F(Screen::height());
  coverOverlay->pixelInset = inset;
  UpdatePlayButton();
  UpdateCoverFade();
  UpdateSlide();
  // The panel opens from 0 to its full 700 pixels in seven updates after Start.
  if (panelWidth < 700) panelWidth += 100;
}

// Rebuilt on each update from the saved entries, so the shop's labels follow a purchase without
// the buying code having to touch them.
void MainMenu::UpdateStatusTexts() {
  secondRunnerStatus = Prefs::HasKey(lit::secondRunnerOwnedKey) ? lit::ownedText : lit::secondRunnerPriceText;
  abilityStatus = Prefs::HasKey(lit::abilityOwnedKey) ? lit::ownedText : lit::abilityPriceText;
  rewardStatus = Prefs::HasKey(lit::rewardUnlockedKey) ? lit::rewardUnlockedText : lit::rewardLockedText;
  // Only a level above upgradeTopLevel counts as maxed. If the top were 3, level 3 would still
  // show its number and level 4 the maxed text; ShopGui and BuyUpgrade draw the line at the same
  // place.
  if (Prefs::HasKey(lit::upgradeLevelKey) && Level() <= lit::upgradeTopLevel)
    upgradeStatus = lit::upgradeLevelPrefix + std::to_string(Level());
  else if (Prefs::HasKey(lit::upgradeLevelKey))
    upgradeStatus = lit::upgradeMaxText;
  else
    upgradeStatus = lit::upgradePriceText;
}

void MainMenu::UpdatePlayButton() {
  if (playButtonState == 1) {
    // Each step moves the left edge by half the change in width, so the centre stays put: 100 wide
    // at x 100 and 200 wide at x 50 are both centred on 150.
    if (playButtonWidth < 200) {
      playButtonWidth += 20;
      playButtonX -= 10;
    }
    // The height grows to double its resting size in steps of 10, which takes three updates at
    // scale 1 (30 to 60) and nine at scale 3 (90 to 180).
    if (playButtonHeight < 60 * uiScale) {
      playButtonHeight += 10;
      playButtonY -= 5;
    }
  } else if (playButtonState == 2) {
    if (playButtonWidth > 100) {
      playButtonWidth -= 20;
      playButtonX += 10;
    }
    if (playButtonHeight > 30 * uiScale) {
      playButtonHeight -= 10;
      playButtonY += 5;
    }
    // The run starts only once the finger is off and the button is back to its resting size.
    if (playPressed && playButtonWidth <= 100 && playButtonHeight <= 30 * uiScale) {
      // With the second runner owned the player has to choose, so the choice of runner comes
      // first. Otherwise the first runner is taken, and only an owned blast adds a question before
      // loading.
      if (Prefs::HasKey(lit::secondRunnerOwnedKey)) {
        targetScreen = lit::runnerSelectScreen;
        goForward();
        // Must be cleared: the main screen is still drawn while it slides out, so the test above
        // would hold again on the next update, replaying the click and restarting the slide.
        playPressed = false;
      } else {
        selectedRunner = lit::firstRunnerId;
        if (Prefs::HasKey(lit::abilityOwnedKey)) {
          targetScreen = lit::useAbilityScreen;
          goForward();
          playPressed = false;
        } else {
          currentScreen = lit::loadingScreen;
        }
      }
    }
  }
}

void MainMenu::UpdateCoverFade() {
  // Covering goes on while the alpha is at most 1, so the theme changes on the first update that
  // finds it above 1. From 0, six steps of 0.2 reach about 1.2, and the seventh update makes the
  // change.
  if (themeFadeState == 1 && coverOverlay->color.a <= 1.0f) {
    AddAlpha(*coverOverlay, 0.2);
  } else if (coverOverlay->color.a >= 1.0f) {
    // The theme changes while the cover hides the screen. This branch does not ask for state 1, so
    // a cover that is opaque when the menu starts is faded out as well.
    currentTheme = pendingTheme;
    themeFadeState = 2;
  }
  // Tests the state just set above, so uncovering begins in the same update as the theme change.
  // Steps go on until the alpha is below 0, and the update after that returns to idle.
  if (themeFadeState == 2 && coverOverlay->color.a >= 0.0f) AddAlpha(*coverOverlay, -0.2);
  else if (coverOverlay->color.a <= 0.0f) themeFadeState = 0;
}

void MainMenu::UpdateSlide() {
  int slideSpeed = 180;
  // A screen coming in slows from 180 to 100 pixels per update near its resting place. The speed
  // is chosen before the states below can change, so the first step after a change of screen still
  // uses 180.
  if (slideState == 2 && slideOffset <= 500) slideSpeed = 100;
  if (slideState == 4 && slideOffset >= -400) slideSpeed = 100;
  if (slideState == 1) {
    // From rest the old screen goes 0, -125, -250, -375, -500; the fifth update puts the new
    // screen in its place, just beyond the right side.
    if (slideOffset > -500) {
      slideOffset -= 125;
    } else {
      currentScreen = targetScreen;
      slideOffset = Screen::width();
      slideState = 2;
    }
  }
  // A separate test and not an else, so the new screen takes its first step in the same update
  // that made it current.
  if (slideState == 2) {
    if (slideOffset > 0) {
      slideOffset -= slideSpeed;
    } else {
      // The steps may overshoot, so the offset is set to exactly 0 on the update after it reaches
      // or passes it.
      slideOffset = 0;
      slideState = 0;
    }
  }
  if (slideState == 3) {
    if (slideOffset < Screen::width()) {
      slideOffset += slideSpeed;
    } else {
      currentScreen = targetScreen;
      // The new screen starts on the left and moves at once: -500 becomes -320 in this update,
      // then -220, -120, -20 and 80, and the next update sets 0.
      slideOffset = -500;
      slideState = 4;
    }
  }
  if (slideState == 4) {
    if (slideOffset < 0) {
      slideOffset += slideSpeed;
    } else {
      slideOffset = 0;
      slideState = 0;
    }
  }
}

// ---- GUI ----

void MainMenu::OnGui() {
  if (uiScale == 1) {
    GUI::skin() = standardSkin;
    sharedStandardSkin = standardSkin;
  } else {
    GUI::skin() = largeSkin;
    sharedLargeSkin = largeSkin;
  }
  // Half of the full 700 by 300 panel is taken off the screen's centre. The full width is used
  // even while panelWidth grows, so the left edge stays still and the panel opens to the right.
  const float x0 = F(Screen::width() / 2 - 350), y0 = F(Screen::height() / 2 - 150);
  GUI::Box(Rect(x0, y0, F(panelWidth), 300));
  GUI::BeginGroup(Rect(x0, y0, F(panelWidth), 500));
  // The handlers place their controls relative to this group, so shifting it by slideOffset moves
  // a whole screen without any handler knowing about the slide.
  GUI::BeginGroup(Rect(F(slideOffset), 0, 700, 500));

  // This refers to currentScreen itself, but the chain runs a single branch, so a screen set by a
  // handler is drawn from the next pass on. A name that matches no branch leaves the panel empty.
  const std::string& s = currentScreen;
  if (s == lit::mainScreen) MainScreenGui();
  else if (s == lit::shopScreen) ShopGui();
  else if (s == lit::runnerSelectScreen) RunnerSelectGui();
  else if (s == lit::notEnoughCoinsScreen) MessageGui(lit::notEnoughCoinsText);
  else if (s == lit::upgradeMaxedScreen) MessageGui(lit::upgradeMaxedText);
  else if (s == lit::needSecondRunnerScreen) MessageGui(lit::needSecondRunnerText);
  else if (s == lit::challengeInfoScreen) ChallengeGui();
  else if (s == lit::buySecondRunnerScreen) ConfirmGui(lit::buySecondRunnerText, &MainMenu::BuySecondRunner);
  else if (s == lit::buyUpgradeScreen)
    ConfirmGui(lit::buyUpgradeTextPrefix + std::to_string(Level()) + lit::buyUpgradeTextSuffix, &MainMenu::BuyUpgrade);
  else if (s == lit::buyAbilityScreen) ConfirmGui(lit::buyAbilityText, &MainMenu::BuyAbility);
  else if (s == lit::useUpgradeScreen) QuestionGui(lit::useUpgradeQuestion, useUpgrade, lit::runnerSelectScreen);
  else if (s == lit::useAbilityScreen)
    QuestionGui(lit::useAbilityQuestion, useAbility,
                Prefs::HasKey(lit::secondRunnerOwnedKey) ? lit::runnerSelectScreen : lit::mainScreen);
  else if (s == lit::loadingScreen) {
    GUI::Box(Rect(100, 10, 4.0f * F(uiScale) + 220, 30.0f * F(uiScale)), lit::loadingText);
    Application::LoadLevel(lit::gameSceneName);
  }

  GUI::EndGroup();
  GUI::EndGroup();
}

void MainMenu::MainScreenGui() {
  const float k = F(uiScale), u = 30 * k;
  // RepeatButton is true for as long as the button is held. This only records the press;
  // UpdatePlayButton resizes the button and starts the run after the release.
  if (GUI::RepeatButton(Rect(F(playButtonX), F(playButtonY), F(playButtonWidth), F(playButtonHeight)), lit::playLabel)) {
    playButtonState = 1;
    playPressed = true;
  } else {
    playButtonState = 2;
  }
  if (GUI::Button(Rect(100, 110, 100, u), lit::shopLabel)) {
    targetScreen = lit::shopScreen;
    goForward();
  }
  GUI::Box(Rect(200, 110, 4 * k + 140, u), lit::coinsPrefix + std::to_string(Balance()) + lit::coinsSuffix);
  GUI::Box(Rect(300, 200, 4 * k + 235, u), lit::bestPrefix + std::to_string(Prefs::GetInt(lit::bestScoreKey)));
  ThemeRowGui();
}

void MainMenu::ThemeRowGui() {
  const float k = F(uiScale), u = 30 * k;
  // Higher tiers always come with the lower ones, so this shows while nothing is unlocked.
  if (!Prefs::HasKey(lit::themeTier2) && !Prefs::HasKey(lit::themeTier1))
    GUI::Box(Rect(140, 10, 250, u), lit::themeHintText);
  auto button = [this](const char* theme, const Rect& r, const char* label) {
    Tint(theme);
    // The button call stands first in the condition, so the active theme's button is drawn too and
    // only its press is ignored.
    if (GUI::Button(r, label) && currentTheme != theme) {
      // currentTheme stays as it is until the cover is opaque. Another press before that just
      // replaces the pending theme.
      pendingTheme = theme;
      themeFadeState = 1;
    }
    // The tint blackens the active button's label with it: the label is drawn again, untinted,
    // so the dark button still says which theme it is.
    if (currentTheme == theme) {
      // A copy of the style, so taking its background away does not alter the skin's own buttons.
      // Without a skin the default one supplies it.
      GuiStyle text = (GUI::skin() ? *GUI::skin() : GuiSkin::Default()).button;
      text.hasBackground = false;
      GUI::color().r = GUI::color().g = GUI::color().b = 1.0f;
      GUI::Label(r, label, text);
    }
  };
  // The positions add up the widths to their left, so the row has no gaps at either scale. At
  // scale 1 the first tier spans 50 to 214, the default theme 214 to 338, the second tier 338 to
  // 482, and the third starts at 482.
  if (Prefs::HasKey(lit::themeTier3)) button(lit::themeTier3, Rect(12 * k + 470, 10, 4 * k + 100, u), lit::themeTier3Label);
  if (Prefs::HasKey(lit::themeTier2)) button(lit::themeTier2, Rect(8 * k + 330, 10, 4 * k + 140, u), lit::themeTier2Label);
  if (Prefs::HasKey(lit::themeTier1)) {
    button(lit::themeTier1, Rect(50, 10, 4 * k + 160, u), lit::themeTier1Label);
    // Offered together with the first tier, since without another theme there is nothing to switch
    // back from.
    button(lit::defaultTheme, Rect(4 * k + 210, 10, 4 * k + 120, u), lit::defaultThemeLabel);
  }
}

// Each runner has its own extra: the first is asked about the blast, the second about the shields.
// The question comes up only if the extra is owned; otherwise the choice goes straight to loading.
void MainMenu::RunnerSelectGui() {
  const float k = F(uiScale), u = 30 * k;
  GUI::Box(Rect(100, 10, 4 * k + 220, u), lit::runnerSelectTitle);
  if (GUI::Button(Rect(4 * k + 320, 10, 4 * k + 100, u), lit::firstRunnerLabel)) {
    selectedRunner = lit::firstRunnerId;
    if (Prefs::HasKey(lit::abilityOwnedKey)) {
      targetScreen = lit::useAbilityScreen;
      goForward();
    } else {
      currentScreen = lit::loadingScreen;
    }
  }
  if (GUI::Button(Rect(8 * k + 420, 10, 4 * k + 120, u), lit::secondRunnerLabel)) {
    selectedRunner = lit::secondRunnerId;
    if (Prefs::HasKey(lit::upgradeLevelKey)) {
      targetScreen = lit::useUpgradeScreen;
      goForward();
    } else {
      currentScreen = lit::loadingScreen;
    }
  }
  if (GUI::Button(Rect(200, 110, 4 * k + 150, u), lit::backLabel)) {
    targetScreen = lit::mainScreen;
    goBack();
  }
}

// `answer` refers to the class-wide flag, useUpgrade or useAbility, so the choice is stored where
// the next run finds it. Both answers start loading; only Back leaves the flag as it was.
void MainMenu::QuestionGui(const char* question, bool& answer, const std::string& backTarget) {
  const float k = F(uiScale), u = 30 * k;
  GUI::Box(Rect(100, 10, 200, u), question);
  if (GUI::Button(Rect(300, 10, 100, u), lit::yesLabel)) {
    answer = true;
    currentScreen = lit::loadingScreen;
  }
  if (GUI::Button(Rect(400, 10, 100, u), lit::noLabel)) {
    answer = false;
    currentScreen = lit::loadingScreen;
  }
  if (GUI::Button(Rect(200, 110, 4 * k + 150, u), lit::backLabel)) {
    targetScreen = backTarget;
    goBack();
  }
}

void MainMenu::ShopGui() {
  const float k = F(uiScale), u = 30 * k;
  if (GUI::Button(Rect(50, 10, 4 * k + 150, u), lit::backLabel)) {
    targetScreen = lit::mainScreen;
    goBack();
  }
  // Ownership is tested after the button call, so an owned item is still drawn with its status but
  // does nothing when pressed. A balance equal to the price is enough.
  if (GUI::Button(Rect(4 * k + 200, 10, 4 * k + 160, u), lit::secondRunnerLabel + secondRunnerStatus) &&
      !Prefs::HasKey(lit::secondRunnerOwnedKey)) {
    targetScreen = Balance() < lit::secondRunnerPrice ? lit::notEnoughCoinsScreen : lit::buySecondRunnerScreen;
    goForward();
  }
  if (GUI::Button(Rect(8 * k + 360, 10, 4 * k + 260, u), lit::upgradeLabel + upgradeStatus)) {
    if (!Prefs::HasKey(lit::secondRunnerOwnedKey)) targetScreen = lit::needSecondRunnerScreen;
    else if (Prefs::HasKey(lit::upgradeLevelKey))
      // The balance is tested before the level, so a poor player never hears of the top level.
      targetScreen = Balance() < lit::upgradeLevelPrice    ? lit::notEnoughCoinsScreen
                     : Level() > lit::upgradeTopLevel ? lit::upgradeMaxedScreen
                                     : lit::buyUpgradeScreen;
    else targetScreen = Balance() < lit::firstUpgradePrice ? lit::notEnoughCoinsScreen : lit::buyUpgradeScreen;
    // Every branch above has set targetScreen, so the one slide serves all outcomes, refusals
    // included.
    goForward();
  }
  if (GUI::Button(Rect(50, 110, 4 * k + 180, u), lit::abilityLabel + abilityStatus) &&
      !Prefs::HasKey(lit::abilityOwnedKey)) {
    targetScreen = Balance() < lit::abilityPrice ? lit::notEnoughCoinsScreen : lit::buyAbilityScreen;
    goForward();
  }
  // No balance is tested here, because the reward is not bought: the button leads to the challenge
  // instead.
  if (GUI::Button(Rect(4 * k + 230, 110, 4 * k + 220, u), lit::rewardLabel + rewardStatus) &&
      !Prefs::HasKey(lit::rewardUnlockedKey)) {
    targetScreen = lit::challengeInfoScreen;
    goForward();
  }
}

// Its message screens are reached from the shop or from the upgrade purchase, so OK can lead back
// to the shop in each case.
void MainMenu::MessageGui(const char* text) {
  const float u = 30 * F(uiScale);
  GUI::Box(Rect(300, 200, 200, u), text);
  if (GUI::Button(Rect(100, 10, 100, u), lit::okLabel)) {
    targetScreen = lit::shopScreen;
    goBack();
  }
}

void MainMenu::ConfirmGui(const std::string& text, void (MainMenu::*ok)()) {
  const float k = F(uiScale), u = 30 * k;
  GUI::Box(Rect(10, 10, 4 * k + 500, u), text);
  // The handler decides whether to leave the screen: the runner and blast purchases slide back to
  // the shop, while the upgrade stays for another press.
  if (GUI::Button(Rect(100, 110, 4 * k + 100, u), lit::okLabel)) (this->*ok)();
  if (GUI::Button(Rect(4 * k + 200, 110, 4 * k + 150, u), lit::backLabel)) {
    targetScreen = lit::shopScreen;
    goBack();
  }
}

void MainMenu::BuySecondRunner() {
  // When the purchase is refused nothing slides, and the confirm screen stays with its Back
  // button.
  if (!SavedProgress::BuySecondRunner()) return;
  targetScreen = lit::shopScreen;
  goBack();
}

void MainMenu::BuyAbility() {
  if (!SavedProgress::BuyAbility()) return;
  targetScreen = lit::shopScreen;
  goBack();
}

void MainMenu::BuyUpgrade() {
  if (Prefs::HasKey(lit::upgradeLevelKey)) {
    // ShopGui tested this before opening the screen, but each purchase changes the balance and the
    // level while the screen stays, so both are tested again on every press.
    if (Balance() < lit::upgradeLevelPrice) {
      targetScreen = lit::notEnoughCoinsScreen;
      goForward();
      return;
    }
    if (Level() > lit::upgradeTopLevel) {
      targetScreen = lit::upgradeMaxedScreen;
      goForward();
      return;
    }
  }
  // Repeated presses buy repeatedly; the screen stays.
  SavedProgress::BuyUpgradeLevel();
}

void MainMenu::ChallengeGui() {
  const float k = F(uiScale), u = 30 * k;
  GUI::Box(Rect(10, 10, 4 * k + 500, u), lit::challengeInfoText);
  if (GUI::Button(Rect(100, 110, 4 * k + 100, u), lit::okLabel)) {
    // The challenge sets its own terms: the first runner with the blast, whether or not the blast
    // is owned. It therefore skips the runner and question screens and goes straight to loading.
    selectedRunner = lit::firstRunnerId;
    challengeRun = true;
    useAbility = true;
    currentScreen = lit::loadingScreen;
  }
  if (GUI::Button(Rect(4 * k + 200, 110, 4 * k + 150, u), lit::backLabel)) {
    targetScreen = lit::shopScreen;
    goBack();
  }
}

}  // namespace game
