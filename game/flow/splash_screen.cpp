/*
 * Runs the launch sequence as a small state machine over one screen image. Update fades the
 * current card in, a coroutine holds it, and once that coroutine raises fadingOut, Update fades
 * the card out and swaps in the second one. After the second card, splashDone hands over to OnGui,
 * which loads the menu, or on generations 8 and 9 shows a refusal with a quit button.
 */
#include "flow/splash_screen.h"

#include "engine/core/application.h"
#include "engine/gui/gui.h"
#include "engine/input/device.h"
#include "engine/input/screen.h"
#include "literals.h"

namespace game {

using namespace engine;
namespace lit = game::literals;

namespace {
// Steps are taken in double precision and stored as float, so twenty steps from 0 pass 1.0.
void AddAlpha(ScreenImage& image, double step) {
  Color c = image.color;
  c.a = static_cast<float>(static_cast<double>(c.a) + step);
  image.color = c;
}
bool Refused(int generation) { return generation == 8 || generation == 9; }
}  // namespace

void SplashScreen::Describe(TypeInfo<SplashScreen>& t) {
  t.summary("The launch scene's component.");
  t.field("splashImage", &SplashScreen::splashImage).doc("the screen image the cards are shown in");
  t.field("firstSplash", &SplashScreen::firstSplash).doc("the studio card");
  t.field("secondSplash", &SplashScreen::secondSplash).doc("the title card");
  t.field("standardSkin", &SplashScreen::standardSkin).doc("the skin of the standard interface");
  t.field("largeSkin", &SplashScreen::largeSkin).doc("the skin of the large interface (scale 3)");
  t.state("fadingIn", &SplashScreen::fadingIn).doc("a card is fading in");
  t.state("fadingOut", &SplashScreen::fadingOut).doc("a card is fading out");
  t.state("splashDone", &SplashScreen::splashDone).doc("both cards have been shown");
  t.state("uiScale", &SplashScreen::uiScale).doc("a private copy of the menu's rule: 1 on generation 10, else 3");
  t.method("HoldSplash", &SplashScreen::HoldSplash);
}
ENGINE_REGISTER_TYPE(SplashScreen)

void SplashScreen::Start() {
  splashImage->texture = firstSplash;
  fadingIn = true;
  splashDone = false;
  uiScale = Device::generation() == 10 ? 1 : 3;
}

// Refits the image to the screen on each call, keeping its x and y, then moves the fade on by one
// step. Steps count calls, not seconds, so the length of a fade follows the frame rate.
void SplashScreen::Update() {
  Rect inset = splashImage->pixelInset;
  inset.width = static_cast<float>(Screen::width());
  splashImage->pixelInset = inset;
  inset = splashImage->pixelInset;
  inset.height = static_cast<float>(Screen::height());
  splashImage->pixelInset = inset;

  if (fadingIn) {
    if (splashImage->color.a >= 1.0f) {
      StartCoroutine(HoldSplash());
      // Cleared as soon as the hold starts: alpha stays full during it, so the next call would
      // otherwise start another coroutine.
      fadingIn = false;
      // Each card holds still for a while: the menu, then the run get ready behind them.
      Application::PreloadLevel(splashImage->texture == firstSplash ? lit::menuSceneName : lit::gameSceneName);
    } else {
      AddAlpha(*splashImage, 0.05);
    }
  }
  if (fadingOut) {
    if (splashImage->color.a <= 0.0f) {
      if (splashImage->texture == firstSplash) {
        splashImage->texture = secondSplash;
        fadingIn = true;
        fadingOut = false;
        // Without this return the check below would see the second card just put in and end the
        // sequence before it was shown.
        return;
      }
      // A texture changed from outside matches neither image: the sequence stops here.
      if (splashImage->texture == secondSplash) {
        fadingOut = false;
        splashDone = true;
      }
    } else {
      AddAlpha(*splashImage, -0.05);
    }
  }
}

void SplashScreen::OnGui() {
  GUI::skin() = uiScale == 1 ? standardSkin : largeSkin;
  if (!splashDone) return;
  // Row height: 30 at scale 1, 90 at scale 3.
  const float u = 30.0f * static_cast<float>(uiScale);
  if (!Refused(Device::generation())) {
    GUI::Box(Rect(350, 250, 4.0f * static_cast<float>(uiScale) + 220, u), lit::loadingText);
    Application::LoadLevel(lit::menuSceneName);
  } else {
    GUI::Box(Rect(350, 250, 200, u), lit::unsupportedDeviceText);
    if (GUI::Button(Rect(350, 290, 200, u), lit::quitLabel)) Application::Quit();
  }
}

// Only raises the flag after two seconds; the fading itself is left to Update.
Coroutine SplashScreen::HoldSplash() {
  co_await WaitForSeconds{2.0f};
  fadingOut = true;
}

}  // namespace game
