// The GUI passes run headless: pressing, releasing, repeating, groups and per-call state.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_module.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"

namespace engine {
namespace {

// Runs whatever body a test gives it as its GUI code. OnGui is called once for each pass, so one
// frame runs the body several times.
class GuiProbe : public ScriptComponent {
  ENGINE_TYPE(GuiProbe, ScriptComponent)
 public:
  std::function<void()> body;
  void OnGui() override {
    // AddProbe sets the body only after the component exists, so an empty one is skipped; calling
    // an empty std::function would throw.
    if (body) body();
  }
};

// What a control answered in one pass.
struct Answer {
  int frame;
  GuiEventType pass;
  bool value;
  // Lets EXPECT_EQ compare whole vectors of answers, so an answer too many fails a test just as a
  // missing one does.
  bool operator==(const Answer&) const = default;
};
// Found by gtest through the type's namespace, so a failed comparison prints frames and passes
// instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Answer& a) {
  return o << "{frame " << a.frame << ", pass " << static_cast<int>(a.pass) << ", " << a.value << "}";
}

class GuiTest : public testing::Test {
 protected:
  // Input, GUI state and the screen size are static and shared by all tests in the process, so
  // they are put back before the engine gets its module.
  void SetUp() override {
    Screen::SetResolution(320, 240);
    Input::Reset();
    GUI::ResetState();
    eng_.AddModule(&gui_);
    // The clock comes from the frame counter, not from real time: frame 3 starts at 0.05 s on
    // every run.
    eng_.onInputStep = [this] { Input::BeginFrame(frame_ / 60.0, 1.0f / 60.0f); };
  }
  void TearDown() override { FrameRecord::Clear(); }

  GuiProbe* AddProbe(std::function<void()> body) {
    auto* p = GameObject::Create("probe")->AddComponent<GuiProbe>();
    p->body = std::move(body);
    return p;
  }
  static void Pointer(InputEvent::Pointer type, float x, float y) {
    InputEvent e;
    e.kind = InputEvent::Kind::Pointer;
    e.pointer = type;
    e.position = {x, y};
    Input::Queue(e);
  }
  // Takes GUI coordinates like the rects in the tests. Touch positions count y up from the bottom,
  // so on the 240 high screen a guiY of 20 is queued as 220.
  static void Touch(int finger, TouchPhase phase, float guiX, float guiY) {
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.id = finger;
    e.phase = phase;
    e.hasPosition = true;
    e.position = {guiX, static_cast<float>(Screen::height()) - guiY};
    Input::Queue(e);
  }
  // Clearing first leaves only this frame's records to look at afterwards. The counter goes up
  // after the run, so answers given during the first call carry frame 0.
  void Frame() {
    FrameRecord::Clear();
    eng_.RunFrame(1.0f / 60.0f);
    ++frame_;
  }
  // Runs a control every pass and keeps its true answers.
  GuiProbe* Watch(std::function<bool()> control) {
    return AddProbe([this, control] {
      // Read before the control runs, so the answer names the pass it was called in even if the
      // control changes the current event.
      GuiEventType pass = GuiEvent::current().type;
      if (control()) answers_.push_back({frame_, pass, true});
    });
  }

  GuiModule gui_;  // outlives the engine, which calls it while shutting down
  Engine eng_;
  int frame_ = 0;
  std::vector<Answer> answers_;
};

using P = InputEvent::Pointer;
using T = GuiEventType;

TEST_F(GuiTest, ButtonAnswersOnlyInTheReleasePassOverThePressedControl) {
  struct Case {
    const char* name;
    Vector2 down, up;
    bool clicks;
  };
  const Case cases[] = {
      {"press and release inside", {20, 20}, {30, 25}, true},
      {"released outside", {20, 20}, {200, 200}, false},
      {"pressed outside, released inside", {200, 200}, {20, 20}, false},
  };
  // One button serves all the cases, so a press left over from one case would show up in the next.
  Watch([] { return GUI::Button(Rect(10, 10, 50, 30), "OK"); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.clear();
    Pointer(P::Down, c.down.x, c.down.y);
    Frame();
    Pointer(P::Drag, c.up.x, c.up.y);
    Frame();
    Pointer(P::Up, c.up.x, c.up.y);
    Frame();
    // A frame without input, to show that a click is not answered a second time.
    Frame();
    std::vector<Answer> want;
    // Frame 2 is right only because the clicking case comes first: press in frame 0, drag in 1,
    // release in 2. The later cases start at frames 4 and 8 and expect nothing.
    if (c.clicks) want.push_back({2, T::MouseUp, true});
    EXPECT_EQ(answers_, want);
  }
}

TEST_F(GuiTest, RepeatButtonAnswersWhileHeldAndOnRelease) {
  Watch([] { return GUI::RepeatButton(Rect(10, 10, 50, 30), "Go"); });
  Pointer(P::Down, 20, 20);
  Frame();
  Frame();
  Frame();
  Pointer(P::Up, 20, 20);
  Frame();
  // One press is queued and then held. The press pass itself gives no answer, and in frame 3 the
  // release answers but the repaint after it no longer does.
  std::vector<Answer> want{{0, T::Repaint, true}, {1, T::Repaint, true}, {2, T::Repaint, true},
                           {3, T::MouseUp, true}};
  EXPECT_EQ(answers_, want);
}

TEST_F(GuiTest, RepeatButtonStopsWhileThePointerIsDraggedOff) {
  Watch([] { return GUI::RepeatButton(Rect(10, 10, 50, 30), "Go"); });
  Pointer(P::Down, 20, 20);
  Frame();
  Pointer(P::Drag, 200, 200);
  Frame();
  Pointer(P::Up, 200, 200);
  Frame();
  // Frame 0 answers while held. The drag to (200, 200) comes before frame 1's repaint, so that one
  // is silent, and so is the release outside.
  EXPECT_EQ(answers_, (std::vector<Answer>{{0, T::Repaint, true}}));
}

TEST_F(GuiTest, PressAndReleaseInsideOneFrame) {
  Watch([] { return GUI::Button(Rect(10, 10, 50, 30), "A"); });
  Watch([] { return GUI::RepeatButton(Rect(100, 10, 50, 30), "B"); });
  Pointer(P::Down, 20, 20);
  Pointer(P::Up, 20, 20);
  Frame();
  Pointer(P::Down, 110, 20);
  Pointer(P::Up, 110, 20);
  Frame();
  // The repeat button is already let go when the repaint comes, so its only answer is the release.
  EXPECT_EQ(answers_, (std::vector<Answer>{{0, T::MouseUp, true}, {1, T::MouseUp, true}}));
}

TEST_F(GuiTest, OnlyOneControlTakesAPress) {
  Watch([] { return GUI::Button(Rect(10, 10, 50, 30), "under"); });
  Watch([] { return GUI::Button(Rect(10, 10, 50, 30), "over"); });
  Pointer(P::Down, 20, 20);
  Pointer(P::Up, 20, 20);
  Frame();
  // Checks the count alone; which of the two overlapping buttons wins is left open.
  EXPECT_EQ(answers_.size(), 1u);
}

TEST_F(GuiTest, GroupsOffsetAndClipInputAndRecords) {
  // A 50x50 group at (100, 100) inside a group at (20, 20): the inner origin is (120, 120).
  std::vector<std::string> clicked;
  AddProbe([&] {
    GUI::BeginGroup(Rect(20, 20, 200, 200));
    GUI::BeginGroup(Rect(100, 100, 50, 50));
    if (GUI::Button(Rect(10, 10, 20, 20), "inside")) clicked.push_back("inside");
    if (GUI::Button(Rect(40, 40, 30, 30), "straddling")) clicked.push_back("straddling");
    if (GUI::Button(Rect(60, 60, 20, 20), "outside")) clicked.push_back("outside");
    GUI::EndGroup();
    GUI::EndGroup();
  });
  struct Case {
    Vector2 at;
    const char* expect;  // null: nothing clicks
  };
  // The inner group shows 120 to 170 on both axes. The straddling button spans 160 to 190, so 165
  // hits it and 175 does not; the outside one starts at 180 and is wholly hidden.
  const Case cases[] = {{{135, 135}, "inside"},
                        {{165, 165}, "straddling"},  // the visible part of it
                        {{175, 175}, nullptr},       // its hidden part
                        {{185, 185}, nullptr}};      // the hidden button
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    clicked.clear();
    Pointer(P::Down, c.at.x, c.at.y);
    Pointer(P::Up, c.at.x, c.at.y);
    Frame();
    if (c.expect) EXPECT_EQ(clicked, std::vector<std::string>{c.expect});
    else EXPECT_TRUE(clicked.empty());
  }
  // Records of the last case's frame only, since Frame clears them before each run.
  const auto& rec = FrameRecord::gui();
  ASSERT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec[0].rect, Rect(10, 10, 20, 20));
  EXPECT_EQ(rec[0].screen, Rect(130, 130, 20, 20));
  EXPECT_EQ(rec[1].screen, Rect(160, 160, 30, 30));
  EXPECT_EQ(rec[2].screen, Rect(180, 180, 20, 20));
  // Clipped means nothing is visible: the straddling button, cut at 170, is still false.
  EXPECT_EQ((std::vector<bool>{rec[0].clipped, rec[1].clipped, rec[2].clipped}),
            (std::vector<bool>{false, false, true}));
}

TEST_F(GuiTest, RepaintRecordsEveryControlInOrder) {
  AddProbe([] {
    GUI::Box(Rect(0, 0, 100, 100), "panel");
    GUI::Label(Rect(5, 5, 90, 20), "title");
    GUI::Button(Rect(5, 30, 90, 20), "press");
    GUI::RepeatButton(Rect(5, 60, 90, 20), "hold");
    GUI::DrawTexture(Rect(0, 0, 8, 8), GuiImage{nullptr, "checker"});
  });
  Frame();
  std::vector<std::pair<std::string, std::string>> got;
  for (const GuiRecord& r : FrameRecord::gui()) got.emplace_back(r.kind, r.text);
  // Each control appears once although the body ran in other passes too, so only one pass records.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"Box", "panel"}, {"Label", "title"}, {"Button", "press"},
                     {"RepeatButton", "hold"}, {"DrawTexture", "checker"}}));
}

TEST_F(GuiTest, ColorSkinAndDepthAreResetForEveryCall) {
  std::vector<bool> fresh;
  auto check = [&] {
    fresh.push_back(GUI::color() == Color::white() && !GUI::skin() && GUI::depth() == 0);
    // Spoils all three values, so the next call, by the other script or in the next pass, fails if
    // they were not reset.
    GUI::color() = Color::red();
    GUI::skin() = GuiSkin::BuiltIn();
    GUI::depth() = 5;
  };
  AddProbe(check);
  AddProbe(check);
  Pointer(P::Down, 5, 5);
  Frame();
  // Two scripts, three passes (layout, pointer, repaint).
  EXPECT_EQ(fresh, std::vector<bool>(6, true));
}

TEST_F(GuiTest, Touch0PressesButtonsAndOtherFingersDoNot) {
  Watch([] { return GUI::Button(Rect(10, 10, 50, 30), "OK"); });
  Touch(1, TouchPhase::Began, 20, 20);
  Frame();
  Touch(1, TouchPhase::Ended, 20, 20);
  Frame();
  EXPECT_TRUE(answers_.empty());
  Touch(0, TouchPhase::Began, 20, 20);
  Frame();
  Touch(0, TouchPhase::Ended, 20, 20);
  Frame();
  // Finger 1 used up frames 0 and 1, so finger 0 presses in frame 2 and releases in 3.
  EXPECT_EQ(answers_, (std::vector<Answer>{{3, T::MouseUp, true}}));
}

// Keeps what the repaint pass asks to draw.
class FakePainter : public GuiPainter {
 public:
  std::vector<GuiDrawCommand> painted;
  // Each call replaces the last. The copied commands still hold bare pointers to their style and
  // font, which must outlive the reading.
  void Paint(const std::vector<GuiDrawCommand>& commands) override { painted = commands; }
};

TEST_F(GuiTest, RepaintQueuesDrawingSortedByDepthAndTinted) {
  FakePainter painter;
  GUI::painter() = &painter;
  AddProbe([] {
    GUI::depth() = 0;
    GUI::Box(Rect(0, 0, 100, 100), "");           // a background, no text
    GUI::color() = Color(1, 0, 0, 1);
    GUI::depth() = 5;
    GUI::Button(Rect(10, 10, 80, 30), "under");    // background and text, drawn first
    GUI::BeginGroup(Rect(200, 200, 10, 10));
    GUI::Button(Rect(50, 50, 10, 10), "hidden");   // clipped away: nothing to draw
    GUI::EndGroup();
  });
  Frame();
  // The painter is a local behind a global pointer, so it is unhooked before it goes out of scope.
  GUI::painter() = nullptr;
  using K = GuiDrawCommand::Kind;
  std::vector<std::pair<K, int>> got;
  for (const GuiDrawCommand& c : painter.painted) got.emplace_back(c.kind, c.depth);
  // Higher depth is drawn first, so the button queued second comes before the box.
  EXPECT_EQ(got, (std::vector<std::pair<K, int>>{{K::Background, 5}, {K::Text, 5}, {K::Background, 0}}));
  ASSERT_EQ(painter.painted.size(), 3u);
  EXPECT_EQ(painter.painted[0].color, Color(1, 0, 0, 1));
  // The box was called before the colour changed, so it stays white.
  EXPECT_EQ(painter.painted[2].color, Color::white());
  EXPECT_FALSE(painter.painted[1].glyphs.empty());
}

// A label too wide for its box: a shrinking style draws it smaller, inside the padded rect and
// never below half its size; a plain style keeps the size and lets it run over.
TEST_F(GuiTest, ShrinkToFitDrawsALongLineInsideItsRect) {
  FakePainter painter;
  GUI::painter() = &painter;
  GuiStyle box;
  box.fontSize = 20;
  box.padding = {4, 4, 2, 2};
  const char* text = "A label far too long for its box";
  struct Case {
    bool shrink;
    float width;
    bool fits;
  };
  // At width 200 the padded rect runs from 14 to 206 and the shrunk text fits. At width 40 it is
  // only 32 wide, too little even at the smallest size, so the text runs over.
  for (const Case& c : {Case{true, 200, true}, Case{false, 200, false}, Case{true, 40, false}}) {
    SCOPED_TRACE(std::to_string(c.shrink) + " " + std::to_string(c.width));
    box.shrinkToFit = c.shrink;
    auto held = std::make_shared<GuiSkin>();
    held->box = box;
    GameObject* go = GameObject::Create("probe");
    go->AddComponent<GuiProbe>()->body = [&] {
      GUI::skin() = held;
      GUI::Box(Rect(10, 10, c.width, 30), text);
    };
    Frame();
    // The body refers to this round's locals, so the probe must go before they do; left alive, it
    // would also draw in the next round.
    Object::DestroyImmediate(go);
    const GuiDrawCommand* t = nullptr;
    for (const GuiDrawCommand& d : painter.painted)
      if (d.kind == GuiDrawCommand::Kind::Text) t = &d;
    ASSERT_NE(t, nullptr);
    float left = 1e9f, right = -1e9f;
    for (const GlyphQuad& g : t->glyphs) {
      left = std::min(left, g.screen.x);
      right = std::max(right, g.screen.xMax());
    }
    EXPECT_EQ(left >= 14 && right <= 10 + c.width - 4, c.fits) << left << " " << right;
    // Half of the style's size of 20 is the floor, which the 40 wide case must not go below.
    EXPECT_GE(t->font->pixelSize(), 10);
    EXPECT_EQ(t->font->pixelSize() < 20, c.shrink);
  }
  GUI::painter() = nullptr;
}

TEST_F(GuiTest, AnExceptionSkipsOnlyThatCall) {
  bool later = false;
  AddProbe([] { throw std::runtime_error("boom"); });
  AddProbe([&] { later = true; });
  // Keeps the expected error out of the test output. The switch is static, so it is turned back on
  // for later tests.
  Log::SetEcho(false);
  Frame();
  Log::SetEcho(true);
  EXPECT_TRUE(later);
}

}  // namespace
}  // namespace engine
