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
  t.field("center", &TurntableCamera::center)
      .field("radius", &TurntableCamera::radius)
      .field("height", &TurntableCamera::height)
      .field("degreesPerSecond", &TurntableCamera::degreesPerSecond)
      .field("startAngle", &TurntableCamera::startAngle);
}

void TurntableCamera::LateUpdate() {
  float a = (startAngle + degreesPerSecond * Time::time()) * Mathf::Deg2Rad;
  transform()->setPosition(center + Vector3(std::sin(a) * radius, height, -std::cos(a) * radius));
  transform()->LookAt(center);
}

void Turntable::Describe(TypeInfo<Turntable>& t) { t.field("degreesPerSecond", &Turntable::degreesPerSecond); }
void Turntable::Update() { transform()->Rotate(degreesPerSecond * Time::deltaTime()); }

void ShowcasePanel::Describe(TypeInfo<ShowcasePanel>& t) {
  t.field("goScene", &ShowcasePanel::goScene).doc("the scene \"Go\" loads: the game itself")
      .field("menuScene", &ShowcasePanel::menuScene).doc("the scene \"Menu\" loads")
      .field("presses", &ShowcasePanel::presses)
      .field("heldFrames", &ShowcasePanel::heldFrames)
      .field("click", &ShowcasePanel::click).doc("played by the object's AudioSource on a press");
}

void ShowcasePanel::OnGui() {
  // The standard skin on the left, the large one (interface scale 3) along the bottom.
  GUI::Box(Rect(16, 16, 220, 150), "Standard skin");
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
  const std::string* leave = nullptr;
  if (GUI::Button(Rect(w - 500, h - 120, 220, 84), "Go")) leave = &goScene;
  if (GUI::Button(Rect(w - 260, h - 120, 220, 84), "Menu")) leave = &menuScene;
  if (leave && !leave->empty()) {
    Click();
    Application::LoadLevel(*leave);
  }
}

void ShowcasePanel::Click() {
  if (auto* source = GetComponent<AudioSource>()) source->PlayOneShot(click);
}

}  // namespace engine
