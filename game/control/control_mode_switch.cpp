/*
 * Cycles a character through three ways of being controlled and seen. The key in Update and the
 * button in OnGui both call Next, which advances the mode and hands over to Apply. Apply sets the
 * controllers, the rig and the cameras from the mode alone, so it can be repeated without harm and
 * Start uses it to bring the scene in line with the initial mode.
 */
#include "control/control_mode_switch.h"

#include "engine/core/game_object.h"
#include "engine/gui/gui.h"
#include "engine/input/screen.h"

namespace game {

using namespace engine;

namespace {
// Indexed by the number of the mode, so the order must match ControlMode. The button names the
// current view, not the one a press leads to.
constexpr const char* kModeLabels[] = {"View: first person", "View: third person", "View: side"};
}

void ControlModeSwitch::Describe(TypeInfo<ControlModeSwitch>& t) {
  t.summary("The sticks scene's choice of controller.");
  t.field("strafe", &ControlModeSwitch::strafe).doc("the first-person controller on the character");
  t.field("pivotRelative", &ControlModeSwitch::pivotRelative).doc("the third-person controller on the character");
  t.field("side", &ControlModeSwitch::side).doc("the side-view controller on the character");
  t.field("rigLink", &ControlModeSwitch::rigLink).doc("the camera rig following the character");
  t.field("viewCamera", &ControlModeSwitch::viewCamera).doc("under the look pivot");
  t.field("sideCamera", &ControlModeSwitch::sideCamera).doc("on for the side view only");
  t.field("thirdPersonOffset", &ControlModeSwitch::thirdPersonOffset).doc("camera under the pivot, units");
  t.field("thirdPersonPitch", &ControlModeSwitch::thirdPersonPitch).doc("degrees down");
  t.field("switchKey", &ControlModeSwitch::switchKey).doc("key that goes to the next view (Tab)");
  t.state("mode", &ControlModeSwitch::mode).doc("0 first person, 1 third person, 2 side view");
  t.method("Next", &ControlModeSwitch::Next);
}
ENGINE_REGISTER_TYPE(ControlModeSwitch)

void ControlModeSwitch::Start() { Apply(); }

void ControlModeSwitch::Update() {
  if (Input::GetKeyDown(switchKey)) Next();
}

void ControlModeSwitch::OnGui() {
  const float w = 240;
  if (GUI::Button(Rect(static_cast<float>(Screen::width()) - w - 10, 10, w, 40), kModeLabels[static_cast<int>(mode)])) {
    Next();
  }
}

// The remainder wraps the side view, 2, round to first person, 0. Writing mode directly changes
// the button's label but not the controllers or cameras; those wait for Apply.
void ControlModeSwitch::Next() {
  mode = static_cast<ControlMode>((static_cast<int>(mode) + 1) % 3);
  Apply();
}

// The three comparisons leave one controller enabled, so two never drive the character at once.
void ControlModeSwitch::Apply() {
  strafe->setEnabled(mode == ControlMode::FirstPerson);
  pivotRelative->setEnabled(mode == ControlMode::ThirdPerson);
  side->setEnabled(mode == ControlMode::SideView);
  // First person the rig turns with the body; third person the look stick turns it freely.
  rigLink->copyFacing = mode == ControlMode::FirstPerson;
  // In first person the camera sits exactly on the look pivot. The other branch also poses it for
  // the side view, where its object is switched off just below.
  if (mode == ControlMode::FirstPerson) {
    viewCamera->setLocalPosition(Vector3::zero());
    viewCamera->setLocalRotation(Quaternion::identity());
  } else {
    viewCamera->setLocalPosition(thirdPersonOffset);
    viewCamera->setLocalRotation(Quaternion::Euler(thirdPersonPitch, 0, 0));
  }
  viewCamera->gameObject()->SetActive(mode != ControlMode::SideView);
  sideCamera->SetActive(mode == ControlMode::SideView);
}

}  // namespace game
