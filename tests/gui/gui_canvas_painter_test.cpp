#include "engine/gui/gui_canvas_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/gui/font.h"

namespace engine {
namespace {

// Writes down what the painter asks of the screen, one line a call.
class RecordingCanvas : public GuiCanvas {
 public:
  std::vector<std::string> calls;
  int pictures = 0;
  bool textShadable = true;

  Picture MakePicture(int width, int height, std::vector<Color32> pixels, bool sharp) override {
    EXPECT_EQ(pixels.size(), static_cast<size_t>(width) * height);
    auto held = std::make_shared<int>(++pictures);
    calls.push_back("picture " + std::to_string(*held) + (sharp ? " sharp" : ""));
    return Picture{held, held.get()};
  }
  Vector2 ScreenSize() const override { return Vector2(400, 300); }
  bool Begin() override {
    calls.push_back("begin");
    return true;
  }
  bool Use(Shading s) override {
    calls.push_back(s == Shading::Text ? "use text" : "use plain");
    return s != Shading::Text || textShadable;
  }
  unsigned TextureName(const void* handle) override {
    return handle ? *static_cast<const int*>(handle) : 0;
  }
  void BindTexture(unsigned name) override { calls.push_back("bind " + std::to_string(name)); }
  void SetScissor(bool on, int x, int y, int w, int h) override {
    calls.push_back(on ? "clip " + std::to_string(x) + " " + std::to_string(y) + " " +
                             std::to_string(w) + " " + std::to_string(h)
                       : "clip off");
  }
  void Draw(const std::vector<float>& vertices) override {
    calls.push_back("draw " + std::to_string(vertices.size() / 9 / 6) + " quads");
  }
};

GuiDrawCommand Background(const GuiStyle& style, const Rect& clip) {
  GuiDrawCommand c;
  c.style = &style;
  c.screen = Rect(10, 10, 80, 30);
  c.clip = clip;
  return c;
}

// Backgrounds of one look bake one picture between them and go down as one draw until the
// clip changes; the clip becomes a scissor in device pixels from the bottom, and is lifted at
// the end. A text whose shading cannot be used draws nothing, and the next command sets up
// its own state again.
TEST(GuiCanvasPainter, BatchesByStateAndBakesEachLookOnce) {
  RecordingCanvas canvas;
  GuiCanvasPainter painter(canvas);
  GuiStyle a, b;
  b.name = "same look, other name";
  const Rect whole(0, 0, 400, 300), group(20, 50, 100, 100);
  painter.Paint({Background(a, whole), Background(b, whole), Background(a, group)});
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{
                              "begin", "picture 1", "use plain", "bind 1", "clip off",
                              "draw 18 quads", "clip 20 150 100 100", "draw 9 quads", "clip off"}));

  const Font* font = Font::Get(14);
  ASSERT_NE(font, nullptr);
  GuiDrawCommand text;
  text.kind = GuiDrawCommand::Kind::Text;
  text.font = font;
  text.clip = whole;
  text.glyphs = {GlyphQuad{Rect(0, 0, 5, 5), 0, 0, 1, 1}};
  canvas.calls.clear();
  canvas.textShadable = false;
  painter.Paint({text, Background(a, whole)});
  EXPECT_EQ(canvas.calls,
            (std::vector<std::string>{"begin", "picture 2 sharp", "use text", "use plain", "bind 1",
                                      "clip off", "draw 9 quads", "clip off"}));
}

}  // namespace
}  // namespace engine
