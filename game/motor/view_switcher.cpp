/*
 * Keeps one view on at a time: Start shows the first one, a button press in Update moves on to the
 * next, and both go through Show. Show stores the index, picks the name, then switches the cameras
 * and behaviours to match.
 */
#include "motor/view_switcher.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "literals.h"

namespace game {

using namespace engine;

void ViewSwitcher::Describe(TypeInfo<ViewSwitcher>& t) {
  t.summary("A button cycles through views.");
  t.field("cameras", &ViewSwitcher::cameras).doc("one per view, in switching order");
  t.field("controls", &ViewSwitcher::controls).doc("behaviours that belong to a view (one may be listed for several)");
  t.field("controlViews", &ViewSwitcher::controlViews).doc("the view of each control (index into cameras)");
  t.field("startView", &ViewSwitcher::startView).doc("the view shown first (index into cameras)");
  t.field("names", &ViewSwitcher::names).doc("what each view is called on screen, in the order of cameras; none: its camera's object name");
  t.state("current", &ViewSwitcher::current).doc("the view shown (index into cameras)");
  t.state("viewName", &ViewSwitcher::viewName).doc("what the view shown is called");
  t.method("Show", &ViewSwitcher::Show);
}
ENGINE_REGISTER_TYPE(ViewSwitcher)

void ViewSwitcher::Start() { Show(startView); }

void ViewSwitcher::Update() {
  // The empty check also keeps the remainder from dividing by zero. With three cameras and view 2
  // shown, (2 + 1) % 3 gives 0, so the cycle wraps round.
  if (!cameras.empty() && Input::GetButtonDown(literals::switchViewButtonName))
    Show((current + 1) % static_cast<int>(cameras.size()));
}

void ViewSwitcher::Show(int view) {
  current = view;
  const auto at = static_cast<size_t>(view);
  // A negative index has to be turned away by itself, since the cast to size_t would make it huge.
  // A view outside both lists gets an empty name and leaves all cameras off.
  if (view >= 0 && at < names.size()) viewName = names[at];
  else if (view >= 0 && at < cameras.size() && cameras[at]) viewName = cameras[at]->gameObject()->name;
  else viewName.clear();
  for (size_t i = 0; i < cameras.size(); ++i)
    if (Camera* c = cameras[i].get()) c->setEnabled(static_cast<int>(i) == view);
  // A behaviour listed for several views is on when any of them is shown.
  for (size_t i = 0; i < controls.size(); ++i) {
    Behaviour* b = controls[i].get();
    if (!b) continue;
    bool on = false;
    // With controls A, B, A and views 0, 1, 2, A must stay on for views 0 and 2. Judging entries
    // one at a time would let the last A switch it off again in view 0.
    for (size_t k = 0; k < controls.size(); ++k)
      if (controls[k].get() == b && k < controlViews.size() && controlViews[k] == view) on = true;
    b->setEnabled(on);
  }
}

}  // namespace game
