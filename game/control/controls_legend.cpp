/*
 * Draws a corner panel of control hints, with an optional last line that follows a field of
 * another component. Update turns that field into the status text, and OnGui measures and draws
 * whatever text there is. An empty status is the signal between them that the line takes no room.
 */
#include "control/controls_legend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/input/screen.h"

namespace game {

using namespace engine;

namespace {
constexpr float kLine = 22, kPad = 8, kMargin = 10;

// Text passes unchanged and whole numbers lose their decimals: 2.0 shows as "2", while 2.5 shows
// as "2.500000". Other kinds of value give an empty string.
std::string Shown(const Value& v) {
  if (const std::string* s = v.text()) return *s;
  if (v.isNumber()) {
    const double n = v.number();
    return n == std::floor(n) ? std::to_string(static_cast<long long>(n)) : std::to_string(n);
  }
  return "";
}
}  // namespace

void ControlsLegend::Describe(TypeInfo<ControlsLegend>& t) {
  t.summary("A small panel in a corner of the screen listing the scene's controls, and a value another component shows (the view, the clip).");
  t.field("title", &ControlsLegend::title).doc("heading of the panel");
  t.field("lines", &ControlsLegend::lines).doc("one line per control, e.g. \"WASD or left stick: move\"");
  t.field("corner", &ControlsLegend::corner).doc("0 top left, 1 top right, 2 bottom left, 3 bottom right").range(0, 3);
  t.field("width", &ControlsLegend::width).doc("of the panel, pixels").range(80, 2000);
  t.field("source", &ControlsLegend::source).doc("the component whose value the last line shows; none: no such line");
  t.field("sourceField", &ControlsLegend::sourceField).doc("name of the field of source that is shown, as a watch path names it");
  t.field("sourceLabel", &ControlsLegend::sourceLabel).doc("written before the value, e.g. \"View\"");
  t.state("status", &ControlsLegend::status).doc("the last line as shown; empty without a source");
}
ENGINE_REGISTER_TYPE(ControlsLegend)

void ControlsLegend::Update() {
  Component* c = source.get();
  if (!c) {
    status.clear();
    return;
  }
  // The field is looked up by name in each update, so source and sourceField may change while the
  // scene runs.
  const FieldDesc* f = c->type().FindField(sourceField);
  if (!f) {
    // Update would repeat this every frame. The flag is never cleared, so one component warns
    // once, even if sourceField later changes to another missing name.
    if (!warned_) Log::Warning("ControlsLegend: " + c->type().name + " has no field '" + sourceField + "' to show");
    warned_ = true;
    status.clear();
    return;
  }
  const std::string value = Shown(f->read(c));
  status = sourceLabel.empty() ? value : sourceLabel + ": " + value;
}

void ControlsLegend::OnGui() {
  // The panel's height depends on the row count, so this must agree with the lines drawn at the
  // end. A title, three controls and a status make 5 rows, and 2 * 8 + 5 * 22 = 126 pixels.
  const size_t rows = lines.size() + (status.empty() ? 0 : 1) + (title.empty() ? 0 : 1);
  if (rows == 0) return;
  const float h = kPad * 2 + kLine * static_cast<float>(rows);
  const float w = std::clamp(width, 80.0f, static_cast<float>(Screen::width()) - 2 * kMargin);
  const int k = std::clamp(corner, 0, 3);
  // Odd corners are on the right and corners from 2 up are at the bottom. On an 800 by 600 screen,
  // corner 3 with width 330 and height 126 puts the panel at 460, 464.
  const float x = k == 1 || k == 3 ? static_cast<float>(Screen::width()) - w - kMargin : kMargin;
  const float y = k >= 2 ? static_cast<float>(Screen::height()) - h - kMargin : kMargin;
  GUI::Box(Rect(x, y, w, h), "");
  float row = y + kPad;
  auto line = [&](const std::string& text) {
    GUI::Label(Rect(x + kPad, row, w - 2 * kPad, kLine), text);
    row += kLine;
  };
  if (!title.empty()) line(title);
  for (const std::string& l : lines) line(l);
  if (!status.empty()) line(status);
}

}  // namespace game
