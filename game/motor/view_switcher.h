#pragma once
// ViewSwitcher: a button cycles through views. Each view is a camera and the behaviours that
// steer while it is shown; the others are switched off, so only the chosen character listens to
// the input and only its camera is the main one.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/script_component.h"
#include "engine/render/camera.h"

namespace game {

class ViewSwitcher : public engine::ScriptComponent {
  ENGINE_TYPE(ViewSwitcher, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ViewSwitcher>& t);

  // ---- settings ----
  std::vector<engine::Ref<engine::Camera>> cameras;       // one per view, in switching order
  std::vector<engine::Ref<engine::Behaviour>> controls;   // behaviours that belong to a view (one may be listed for several)
  std::vector<int> controlViews;                          // the view of each control (index into cameras)
  int startView = 0;
  std::vector<std::string> names;  // what each view is called on screen; none: its camera's object name

  // ---- state ----
  int current = 0;
  std::string viewName;  // of the view shown

  void Start() override;
  void Update() override;
  void Show(int view);
};

}  // namespace game
