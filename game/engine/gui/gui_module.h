#pragma once
// Runs the GUI passes every frame (step 10): layout, one pass per pointer or key event of the
// frame, then repaint. Each pass calls OnGui of every live script in creation order.
#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/math/vector2.h"

namespace engine {

class GuiModule : public EngineModule {
 public:
  void Gui() override;
  void OnSceneUnloading() override;

 private:
  void RunPass(GuiEventType type, int key = 0);

  bool held_ = false;
  Vector2 pointer_{-1e6f, -1e6f};
};

}  // namespace engine
