/*
 * Turns a frame's input into a series of OnGui passes: one for layout, one per pointer event, then
 * one per key press, and last the repaint. The pointer's position and held flag outlive the frame,
 * so passes without a pointer event of their own still know where it is.
 */
#include "engine/gui/gui_module.h"

#include "engine/core/script_component.h"
#include "engine/input/input.h"

namespace engine {

void GuiModule::OnSceneUnloading() { GUI::ResetState(); }

void GuiModule::RunPass(GuiEventType type, int key) {
  Engine* e = Engine::current();
  GUI::Pass pass;
  pass.event.type = type;
  pass.event.keyCode = key;
  pass.event.mousePosition = pointer_;
  pass.pointer = pointer_;
  pass.pointerHeld = held_;
  GUI::BeginPass(pass);
  const auto& scripts = e->handlers(Message::OnGui);
  // Scripts added by an OnGui call join from the next pass.
  for (size_t i = 0, n = scripts.size(); i < n; ++i) {
    ScriptComponent* s = scripts[i];
    if (!s || !s->isActiveAndEnabled()) continue;
    GUI::BeginCall(s);
    Engine::Guard(s, "OnGui", [s] { s->OnGui(); });
    GUI::EndCall();
  }
  GUI::EndPass();
}

void GuiModule::Gui() {
  if (!Engine::current()) return;
  RunPass(GuiEventType::Layout);
  for (const PointerEvent& p : Input::pointerEvents()) {
    pointer_ = p.position;
    switch (p.type) {
      // held_ changes before the pass runs, so controls find the pointer down during MouseDown and
      // already up during MouseUp.
      case InputEvent::Pointer::Down: held_ = true; RunPass(GuiEventType::MouseDown); break;
      case InputEvent::Pointer::Drag: RunPass(GuiEventType::MouseDrag); break;
      case InputEvent::Pointer::Up: held_ = false; RunPass(GuiEventType::MouseUp); break;
    }
  }
  for (int key : Input::keyPresses()) RunPass(GuiEventType::KeyDown, key);
  RunPass(GuiEventType::Repaint);
}

}  // namespace engine
