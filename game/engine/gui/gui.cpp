/*
 * Runs immediate-mode controls over event passes and collects what they draw. BeginPass stores the
 * event, each script call is bracketed by BeginCall and EndCall, and EndPass sorts and paints the
 * commands of a repaint. Controls take an id from their owner and call order, are placed in the
 * innermost group, and then either press or draw. The pressed id outlives a pass, which is how a
 * release finds the control that was pressed, so a script must issue its controls in the same
 * order in each pass.
 */
#include "engine/gui/gui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"

namespace engine {

namespace {

struct Group {
  Vector2 offset;  // absolute position of the group's corner
  Rect clip;       // absolute open part
};

// Both the pass and the call keep their data here. BeginCall resets the id counter, the groups and
// the resolved skin; the pressed id and the draw list last across calls and passes.
struct State {
  GUI::Pass pass;
  bool used = false;  // the pass's event was taken by a control
  uint64_t hot = 0;
  uint64_t owner = 0;
  uint32_t counter = 0;
  std::vector<Group> groups;
  std::vector<GuiDrawCommand> draws;
  const GuiSkin* skin = nullptr;
  std::shared_ptr<GuiSkin> skinHeld;  // the skin resolved for this call
  // Background commands hold raw pointers to styles, so a script's skin must stay alive until its
  // commands have been painted, even if the script drops it at once.
  std::vector<std::shared_ptr<GuiSkin>> painted;  // skins the draw list points into
};

State& state() { return EngineContext::Current<State>(); }

// Rects that do not meet give a size of zero, not a negative one: spans 0..10 and 20..30 give x 20
// and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

const GuiSkin& Skin() {
  State& s = state();
  // BeginCall leaves both pointers null. Without the second test, a null GUI skin would match the
  // null held one and the default would not be picked.
  if (GUI::skin().get() != s.skinHeld.get() || !s.skin) {
    s.skinHeld = GUI::skin();
    if (GUI::skin() && s.pass.event.type == GuiEventType::Repaint) s.painted.push_back(GUI::skin());
    s.skin = GUI::skin() ? GUI::skin().get() : &GuiSkin::Default();
  }
  return *s.skin;
}

GuiEventType Type() {
  State& s = state();
  // Once a control has taken the event, later controls see Used and ignore it. EndCall passes on a
  // script's own Use() to the calls that follow.
  return s.used ? GuiEventType::Used : s.pass.event.type;
}

struct Placed {
  Rect screen;
  Rect clip;
  bool hit;      // the pointer is over the visible part
  bool visible;  // something of it shows
};

// Needs an open group, which BeginCall supplies and EndCall removes, so controls work only between
// the two. With a group at (100, 50), a rect at (10, 5) lands at (110, 55).
Placed Place(const Rect& r) {
  State& s = state();
  const Group& g = s.groups.back();
  Placed p;
  p.screen = Rect(r.x + g.offset.x, r.y + g.offset.y, r.width, r.height);
  p.clip = g.clip;
  p.hit = p.screen.Contains(s.pass.pointer) && g.clip.Contains(s.pass.pointer);
  p.visible = g.clip.Overlaps(p.screen);
  return p;
}

uint64_t NextId() {
  State& s = state();
  // The counter is raised before use, so no id is 0, the value that means nothing is pressed. The
  // second control of owner 7 gets (7 << 32) | 2.
  return (s.owner << 32) | ++s.counter;
}

Color Tinted(Color c) {
  Color t = GUI::color() * c;
  if (!GUI::enabled()) t.a *= 0.5f;
  return t;
}

void Record(const char* kind, std::string_view text, const Rect& r, const Placed& p) {
  // Hidden controls are recorded too, with the last field set, and no painter is needed.
  FrameRecord::gui().push_back({kind, std::string(text), r, p.screen, !p.visible});
}

void DrawBackground(const GuiStyle& st, const Placed& p, GuiLook look) {
  if (!GUI::painter() || !st.hasBackground || !p.visible) return;
  GuiDrawCommand c;
  c.kind = GuiDrawCommand::Kind::Background;
  c.screen = p.screen;
  c.clip = p.clip;
  c.color = Tinted(Color::white());
  c.depth = GUI::depth();
  // Only the address is stored, so a style with a background must live until the draw list is
  // painted.
  c.style = &st;
  c.look = look;
  state().draws.push_back(std::move(c));
}

void DrawText(const GuiStyle& st, const Placed& p, GuiLook look, std::string_view text) {
  if (!GUI::painter() || text.empty() || !p.visible) return;
  const Font* f = Font::Get(st.fontSize);
  if (!f) return;
  Rect inner(p.screen.x + st.padding.left, p.screen.y + st.padding.top,
             p.screen.width - st.padding.left - st.padding.right,
             p.screen.height - st.padding.top - st.padding.bottom);
  // Most controls hold one short line: measure it once and skip breaking.
  std::vector<std::string> lines;
  float singleWidth = -1;
  if (text.find('\n') == std::string_view::npos) {
    singleWidth = f->LineWidth(text);
    if (st.shrinkToFit && singleWidth > inner.width && inner.width > 0) {
      // Even sizes only, so a few atlases serve every label.
      const int floorSize = std::max(4, st.fontSize / 2);
      // Scales the size by the missing width and rounds down to even. With size 21, width 65 and
      // text 100 wide, 13.65 becomes 12; the floor is 10, so the loop tries 12 and, if that is
      // still too wide, 10.
      int size = std::max(floorSize, static_cast<int>(st.fontSize * inner.width / singleWidth) & ~1);
      while (const Font* g = Font::Get(size)) {
        f = g;
        singleWidth = f->LineWidth(text);
        if (singleWidth <= inner.width || size - 2 < floorSize) break;
        size -= 2;
      }
    }
    if (!st.wordWrap || singleWidth <= inner.width) lines.emplace_back(text);
    else singleWidth = -1;
  }
  if (lines.empty()) lines = f->BreakLines(text, st.wordWrap ? inner.width : 0);
  // The alignment counts row by row, three columns to a row: 5 gives column 2 and row 1, which is
  // right-aligned and vertically centred.
  const int a = static_cast<int>(st.alignment);
  const int column = a % 3, row = a / 3;
  float total = lines.size() * f->lineHeight();
  float y = row == 0 ? inner.y : row == 1 ? inner.y + (inner.height - total) * 0.5f : inner.yMax() - total;
  GuiDrawCommand c;
  c.kind = GuiDrawCommand::Kind::Text;
  c.screen = p.screen;
  // Text is also cut at the control's own rect, since a long line or too many lines can reach
  // beyond it.
  c.clip = Intersect(p.clip, p.screen);
  c.color = Tinted(st.look(look).text);
  c.depth = GUI::depth();
  c.font = f;
  // An upper bound: each character takes at least one byte and yields at most one quad.
  c.glyphs.reserve(text.size());
  for (const std::string& line : lines) {
    float w = singleWidth >= 0 ? singleWidth : f->LineWidth(line);
    float x = column == 0 ? inner.x : column == 1 ? inner.x + (inner.width - w) * 0.5f : inner.xMax() - w;
    f->Layout(line, std::round(x), std::round(y + f->ascent()), c.glyphs);
    y += f->lineHeight();
  }
  state().draws.push_back(std::move(c));
}

void DrawImage(const Placed& p, const Rect& area, const GuiImage& image) {
  if (!GUI::painter() || !image.handle || !p.visible) return;
  GuiDrawCommand c;
  c.kind = GuiDrawCommand::Kind::Image;
  c.screen = area;
  c.clip = p.clip;
  c.color = Tinted(Color::white());
  c.depth = GUI::depth();
  c.image = image.handle;
  state().draws.push_back(std::move(c));
}

// Even the hover look needs the pointer held down. A pressed control looks normal while the
// pointer is off it, and the others stay normal while one is pressed.
GuiLook LookOf(uint64_t id, const Placed& p) {
  State& s = state();
  if (!GUI::enabled() || !s.pass.pointerHeld || !p.hit) return GuiLook::Normal;
  if (s.hot == id) return GuiLook::Active;
  return s.hot == 0 ? GuiLook::Hover : GuiLook::Normal;
}

// The shared press logic; returns the placed control and whether it was released over itself.
bool Press(uint64_t id, const Placed& p) {
  State& s = state();
  switch (Type()) {
    case GuiEventType::MouseDown:
      // The first control called wins where several overlap, because taking the event hides it
      // from the rest.
      if (p.hit && GUI::enabled() && s.hot == 0) {
        s.hot = id;
        s.used = true;
      }
      return false;
    case GuiEventType::MouseUp:
      // The press ends wherever the pointer is released, but it counts as a click only over the
      // control and while the GUI is enabled.
      if (s.hot == id) {
        s.hot = 0;
        s.used = true;
        return p.hit && GUI::enabled();
      }
      return false;
    default: return false;
  }
}

bool Clickable(const char* kind, const Rect& r, std::string_view text, bool repeat) {
  State& s = state();
  const uint64_t id = NextId();
  Placed p = Place(r);
  if (Type() == GuiEventType::Repaint) {
    const GuiStyle& st = Skin().button;
    GuiLook look = LookOf(id, p);
    Record(kind, text, r, p);
    DrawBackground(st, p, look);
    DrawText(st, p, look, text);
    // A repeat button reports true in each repaint while it is held; the release also returns
    // true, through Press.
    return repeat && s.hot == id && s.pass.pointerHeld && p.hit;
  }
  return Press(id, p);
}

}  // namespace

GuiEvent& GuiEvent::current() { return EngineContext::Current<GuiEvent>(); }

void GUI::Box(const Rect& r, std::string_view text) {
  // The id goes unused, but it is taken in every pass so that the controls after this one keep the
  // same ids.
  NextId();
  if (Type() != GuiEventType::Repaint) return;
  Placed p = Place(r);
  Record("Box", text, r, p);
  const GuiStyle& st = Skin().box;
  DrawBackground(st, p, GuiLook::Normal);
  DrawText(st, p, GuiLook::Normal, text);
}

void GUI::Label(const Rect& r, std::string_view text) {
  NextId();
  if (Type() != GuiEventType::Repaint) return;
  Placed p = Place(r);
  Record("Label", text, r, p);
  const GuiStyle& st = Skin().label;
  DrawBackground(st, p, GuiLook::Normal);
  DrawText(st, p, GuiLook::Normal, text);
}

void GUI::Label(const Rect& r, std::string_view text, const GuiStyle& st) {
  NextId();
  if (Type() != GuiEventType::Repaint) return;
  Placed p = Place(r);
  Record("Label", text, r, p);
  DrawBackground(st, p, GuiLook::Normal);
  DrawText(st, p, GuiLook::Normal, text);
}

void GUI::Label(const Rect& r, const GuiImage& image) {
  NextId();
  if (Type() != GuiEventType::Repaint) return;
  Placed p = Place(r);
  Record("Label", image.name, r, p);
  // Keeps the picture's proportions, centred in the rect.
  Rect area = p.screen;
  // Sizes of zero skip the division and fill the whole rect. Otherwise the smaller ratio wins: a
  // 200x100 picture in a 100x100 rect gets k = 0.5 and is drawn 100x50, 25 pixels down.
  if (image.width > 0 && image.height > 0 && r.width > 0 && r.height > 0) {
    float k = std::min(r.width / image.width, r.height / image.height);
    float w = image.width * k, h = image.height * k;
    area = Rect(p.screen.x + (r.width - w) * 0.5f, p.screen.y + (r.height - h) * 0.5f, w, h);
  }
  DrawImage(p, area, image);
}

void GUI::DrawTexture(const Rect& r, const GuiImage& image) {
  NextId();
  if (Type() != GuiEventType::Repaint) return;
  Placed p = Place(r);
  Record("DrawTexture", image.name, r, p);
  DrawImage(p, p.screen, image);
}

bool GUI::Button(const Rect& r, std::string_view text) { return Clickable("Button", r, text, false); }
bool GUI::RepeatButton(const Rect& r, std::string_view text) { return Clickable("RepeatButton", r, text, true); }

void GUI::BeginGroup(const Rect& r) {
  State& s = state();
  Placed p = Place(r);
  // The offset is absolute and the clip is cut by the parent's, so nested groups can only narrow
  // the visible part.
  s.groups.push_back({p.screen.position(), Intersect(p.clip, p.screen)});
  GuiEvent::current().mousePosition = s.pass.pointer - s.groups.back().offset;
}

void GUI::EndGroup() {
  State& s = state();
  // The base group must stay, because Place and the line after the pop read the last entry.
  if (s.groups.size() <= 1) {
    Log::Error("GUI::EndGroup without a matching BeginGroup");
    return;
  }
  s.groups.pop_back();
  GuiEvent::current().mousePosition = s.pass.pointer - s.groups.back().offset;
}

void GUI::BeginPass(const Pass& pass) {
  State& s = state();
  s.pass = pass;
  s.used = false;
  // Other passes leave the last repaint's commands in place. The held skins are released together
  // with the commands that point into them.
  if (pass.event.type == GuiEventType::Repaint) {
    s.draws.clear();
    s.painted.clear();
  }
}

void GUI::BeginCall(const Component* owner) {
  State& s = state();
  Values& v = values();
  // Skin, tint, depth and enabled state go back to their defaults, so one script's settings do not
  // reach the next. The painter is kept.
  v.skin.reset();
  v.color = Color::white();
  v.depth = 0;
  v.enabled = true;
  s.skin = nullptr;
  s.skinHeld.reset();
  s.owner = owner ? static_cast<uint32_t>(owner->GetInstanceID()) : 0;
  s.counter = 0;
  s.groups.clear();
  // The base group has no offset and a clip far larger than a screen, so controls outside any
  // group need no special case.
  s.groups.push_back({Vector2::zero(), Rect(-1e9f, -1e9f, 2e9f, 2e9f)});
  GuiEvent& e = GuiEvent::current();
  e = s.pass.event;
  if (s.used) e.type = GuiEventType::Used;
  e.mousePosition = s.pass.pointer;
}

void GUI::EndCall() {
  State& s = state();
  if (s.groups.size() > 1) Log::Error("GUI::BeginGroup without a matching EndGroup");
  // Groups left open are dropped here and do not shift the next script's controls.
  s.groups.clear();
  if (GuiEvent::current().type == GuiEventType::Used) s.used = true;
}

void GUI::EndPass() {
  State& s = state();
  // Runs after the controls have had their chance to answer the release; clearing the id earlier
  // would lose the click.
  if (s.pass.event.type == GuiEventType::MouseUp) s.hot = 0;  // a pressed control that vanished
  if (s.pass.event.type == GuiEventType::Repaint && painter()) {
    // Lower depth on top: deeper commands first; call order stays within one depth.
    std::stable_sort(s.draws.begin(), s.draws.end(),
                     [](const GuiDrawCommand& a, const GuiDrawCommand& b) { return a.depth > b.depth; });
    // The style, font and image pointers in the commands must still be valid at this point.
    painter()->Paint(s.draws);
  }
}

uint64_t GUI::hotControl() { return state().hot; }
void GUI::ResetState() {
  State& s = state();
  // With no pressed control, a release that arrives later clicks nothing.
  s.hot = 0;
  s.draws.clear();
}
std::vector<GuiDrawCommand>& GUI::drawList() { return state().draws; }
bool GUI::recording() { return state().pass.event.type == GuiEventType::Repaint; }

}  // namespace engine
