/*
 * Moves a camera round a point, spins an object and draws a panel of test controls. The camera's
 * place is computed afresh from game time, while the spin adds a little each frame. The panel
 * draws its standard part first, so that part still appears when the large skin cannot be loaded.
 */
#include "engine/samples/showcase.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/gui/gui.h"
#include "engine/input/screen.h"
#include "engine/io/assets.h"

namespace engine {

ENGINE_REGISTER_TYPE(TurntableCamera)
ENGINE_REGISTER_TYPE(Turntable)
ENGINE_REGISTER_TYPE(ShowcasePanel)

void TurntableCamera::Describe(TypeInfo<TurntableCamera>& t) {
  t.summary("Circles its camera about a point at a fixed distance and height, looking at the point; a rate of 0 holds it still at the start angle.");
  t.field("center", &TurntableCamera::center).doc("the point circled and looked at, world units")
      .field("radius", &TurntableCamera::radius).doc("distance from the point across the ground, world units")
      .field("height", &TurntableCamera::height).doc("above the point, world units")
      .field("degreesPerSecond", &TurntableCamera::degreesPerSecond).doc("speed round the circle; 0 holds the camera still")
      .field("startAngle", &TurntableCamera::startAngle).doc("degrees round the circle at time 0: 0 is on the point's -z side, 90 on its +x side");
}

void TurntableCamera::LateUpdate() {
  // Taken from total time rather than summed per frame, so rounding does not pile up. At 20
  // degrees per second a lap takes 18 seconds.
  float a = (startAngle + degreesPerSecond * Time::time()) * Mathf::Deg2Rad;
  // Position comes first because LookAt aims from where the camera now stands. Angle 0 gives an
  // offset of (0, height, -radius).
  transform()->setPosition(center + Vector3(std::sin(a) * radius, height, -std::cos(a) * radius));
  transform()->LookAt(center);
}

void Turntable::Describe(TypeInfo<Turntable>& t) {
  t.summary("Turns its object steadily about its own axes.");
  t.field("degreesPerSecond", &Turntable::degreesPerSecond).doc("turn per second about x, y and z"); }
// Scaled by the frame's length to keep the speed independent of frame rate: 45 degrees per second
// over 0.02 s is 0.9 degrees.
void Turntable::Update() { transform()->Rotate(degreesPerSecond * Time::deltaTime()); }

void ShowcasePanel::Describe(TypeInfo<ShowcasePanel>& t) {
  t.summary("The showcase scene's GUI: both skins' buttons, a label tinted by GUI.color, and buttons that leave for the game and its menu.");
  t.field("goScene", &ShowcasePanel::goScene).doc("the scene \"Go\" loads: the game itself")
      .field("menuScene", &ShowcasePanel::menuScene).doc("the scene \"Menu\" loads")
      .field("presses", &ShowcasePanel::presses).doc("clicks of \"Press me\" so far")
      .field("heldFrames", &ShowcasePanel::heldFrames).doc("frames \"Hold me\" has been held down")
      .field("click", &ShowcasePanel::click).doc("played by the object's AudioSource on a press");
}

void ShowcasePanel::OnGui() {
  // The standard skin on the left, the large one (interface scale 3) along the bottom.
  GUI::Box(Rect(16, 16, 220, 150), "Standard skin");
  // Rects up to EndGroup count from the group's corner, so the button at (14, 34) appears at (30,
  // 50).
  GUI::BeginGroup(Rect(16, 16, 220, 150));
  if (GUI::Button(Rect(14, 34, 192, 30), "Press me")) {
    ++presses;
    Click();
  }
  if (GUI::RepeatButton(Rect(14, 72, 192, 30), "Hold me")) ++heldFrames;
  GUI::Label(Rect(14, 110, 192, 36), "Pressed " + std::to_string(presses) + "  Held " + std::to_string(heldFrames));
  GUI::EndGroup();

  GUI::color() = Color(1, 0.92f, 0.8f, 1);
  GUI::Label(Rect(20, 176, 260, 24), "Tinted label under GUI.color");

  try {
    GUI::skin() = Assets::Get<GuiSkin>("large");
  } catch (const AssetError&) {
    return;  // no asset folder: the standard look only
  }
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  GUI::Box(Rect(w - 520, h - 200, 500, 180), "Large skin");
  // The choice is only noted here and acted on after both buttons are drawn, so loading never cuts
  // the panel short.
  const std::string* leave = nullptr;
  if (GUI::Button(Rect(w - 500, h - 120, 220, 84), "Go")) leave = &goScene;
  if (GUI::Button(Rect(w - 260, h - 120, 220, 84), "Menu")) leave = &menuScene;
  // An empty scene name makes its button do nothing, without even a click sound.
  if (leave && !leave->empty()) {
    Click();
    Application::LoadLevel(*leave);
  }
}

void ShowcasePanel::Click() {
  // Without an AudioSource on the object, presses still count but are silent.
  if (auto* source = GetComponent<AudioSource>()) source->PlayOneShot(click);
}

}  // namespace engine
