// One GUI frame: layout, one pointer pass and the repaint pass over 50 controls in 5 scripts.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/script_component.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_module.h"
#include "engine/input/input.h"
#include "bench_main.h"

namespace {

// Ten controls a panel: the group, a box, four labels, three buttons and a repeat button. Five
// panels make the 50 of the label.
class Panel : public engine::ScriptComponent {
  ENGINE_TYPE(Panel, engine::ScriptComponent)
 public:
  int row = 0;
  void OnGui() override {
    using engine::GUI;
    using engine::Rect;
    float y = row * 60.0f;
    // Positions up to EndGroup are relative to this rectangle, so the controls use the same y in
    // every row.
    GUI::BeginGroup(Rect(0, y, 1024, 60));
    GUI::Box(Rect(0, 0, 1024, 60), "panel");
    for (int i = 0; i < 4; ++i) GUI::Label(Rect(10 + i * 100.0f, 5, 90, 20), "label");
    for (int i = 0; i < 3; ++i) GUI::Button(Rect(500 + i * 100.0f, 5, 90, 40), "button");
    GUI::RepeatButton(Rect(820, 5, 90, 40), "repeat");
    GUI::EndGroup();
  }
};

// Takes the repaint pass's commands and draws nothing: what building them costs.
class NullPainter : public engine::GuiPainter {
 public:
  void Paint(const std::vector<engine::GuiDrawCommand>&) override {}
};

void BM_GuiFrame(benchmark::State& state) {
  NullPainter painter;
  // The painter is global state that points at a local here, so it is set back to null before the
  // function returns.
  engine::GUI::painter() = state.range(0) ? &painter : nullptr;
  // Declared before eng, so the module outlives the engine that was given its pointer.
  engine::GuiModule gui;
  engine::Engine eng;
  eng.AddModule(&gui);
  for (int i = 0; i < 5; ++i) engine::GameObject::Create("panel")->AddComponent<Panel>()->row = i;
  bool down = true;
  eng.onInputStep = [&] {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::Pointer;
    e.pointer = down ? engine::InputEvent::Pointer::Down : engine::InputEvent::Pointer::Up;
    e.position = {520, 70};
    engine::Input::Queue(e);
    // Presses and releases alternate, one event a step, so two steps make one full click.
    down = !down;
    engine::Input::BeginFrame(0, 1.0f / 60.0f);
  };
  eng.RunFrame(1.0f / 60.0f);
  for (auto _ : state) {
    // Each timed frame starts from an empty record, so nothing piles up over the iterations.
    engine::FrameRecord::Clear();
    eng.RunFrame(1.0f / 60.0f);
  }
  engine::GUI::painter() = nullptr;
  state.SetLabel(state.range(0) ? "50 controls, with drawing commands and text layout" : "50 controls, headless");
}
BENCHMARK(BM_GuiFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

TILTWAY_BENCHMARK_MAIN()
