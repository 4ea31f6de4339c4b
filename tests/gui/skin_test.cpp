// Skins from JSON, the procedural backgrounds, and text measuring.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/gui/font.h"
#include "engine/gui/gui_skin.h"
#include "engine/io/assets.h"

namespace engine {
namespace {

TEST(GuiSkin, BothSkinsLoadAndTheLargeOneIsThreeTimesTheSize) {
  Engine eng;  // the assets are an engine's
  Assets::Clear();
  Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
  auto standard = Assets::Get<GuiSkin>("standard");
  auto large = Assets::Get<GuiSkin>("large");
  // Pointers to members let the same two checks run on each of the three styles, so a style that
  // was left unscaled in the large skin shows up by itself.
  for (auto pick : {&GuiSkin::box, &GuiSkin::button, &GuiSkin::label}) {
    EXPECT_EQ(((*large).*pick).fontSize, 3 * ((*standard).*pick).fontSize);
    EXPECT_EQ(((*large).*pick).padding.left, 3 * ((*standard).*pick).padding.left);
  }
  EXPECT_EQ(large->button.cornerRadius, 3 * standard->button.cornerRadius);
  EXPECT_FALSE(standard->label.hasBackground);
  EXPECT_NE(standard->button.look(GuiLook::Active).fill, standard->button.look(GuiLook::Normal).fill);
  Assets::Clear();
}

TEST(GuiSkin, BadValuesNameTheirPlace) {
  struct Case {
    const char* doc;
    const char* where;
  };
  const Case cases[] = {
      {R"({"button": {"fontSize": "big"}})", "/button/fontSize"},
      {R"({"box": {"normal": {"fill": [1, 2]}}})", "/box/normal/fill"},
      {R"({"label": {"alignment": "sideways"}})", "/label/alignment"},
      {R"({"label": {"padding": [1, 2, 3]}})", "/label/padding"},
      {R"({"slider": {}})", "/slider"},
  };
  // The expected place is the path of keys down to the bad value, and for an unknown style such as
  // slider it is that key itself. A document that loads without throwing reaches ADD_FAILURE, and
  // an exception other than AssetError leaves the loop and fails the test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    try {
      GuiSkin::FromJson(nlohmann::json::parse(c.doc));
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      // Searches for the path inside the message, so the rest of the wording is free to change.
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

// The document gives no hover look, so hover must come out in normal's red, while active's own
// fill replaces the red with blue.
TEST(GuiSkin, HoverAndActiveStartFromTheNormalLook) {
  auto skin = GuiSkin::FromJson(nlohmann::json::parse(
      R"({"button": {"normal": {"fill": [1, 0, 0]}, "active": {"fill": [0, 0, 1]}}})"));
  EXPECT_EQ(skin->button.look(GuiLook::Hover).fill, Color::red());
  EXPECT_EQ(skin->button.look(GuiLook::Active).fill, Color::blue());
}

TEST(GuiSkin, BackgroundHasRoundCornersABorderAndTheFill) {
  GuiStyle s;
  s.cornerRadius = 6;
  s.borderWidth = 2;
  s.looks[0].fill = Color(0, 0, 1, 1);
  s.looks[0].border = Color(1, 1, 1, 1);
  int side = 0;
  // BakeBackground also sets side, the width and height of the square image, which the size check
  // and the indexing below depend on.
  std::vector<Color32> px = s.BakeBackground(GuiLook::Normal, side);
  ASSERT_EQ(px.size(), static_cast<size_t>(side * side));
  // Pixels are stored row by row, so (x, y) is at y * side + x.
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y * side + x)]; };
  EXPECT_EQ(at(0, 0).a, 0);                                   // cut corner
  EXPECT_EQ(at(side / 2, side / 2), Color32(0, 0, 255, 255));  // fill
  EXPECT_EQ(at(side / 2, 0), Color32(255, 255, 255, 255));     // border on an edge
}

TEST(Font, MeasuresAndWrapsText) {
  Font* f = Font::Get(16);
  ASSERT_NE(f, nullptr);
  EXPECT_GE(f->lineHeight(), 16.0f);
  EXPECT_LT(f->LineWidth("iii"), f->LineWidth("WWW"));
  // The width is the plain sum of the advances, so kerning between the pair would break this.
  EXPECT_FLOAT_EQ(f->LineWidth("ab"), f->Advance('a') + f->Advance('b'));
  float word = f->LineWidth("word");
  // A limit of 2.2 words holds two words and a space but not three words. The space at the break
  // belongs to neither line.
  EXPECT_EQ(f->BreakLines("word word word", word * 2.2f),
            (std::vector<std::string>{"word word", "word"}));
  // With a width of 0 only the newline splits the text; the words stay whole.
  EXPECT_EQ(f->BreakLines("one\ntwo", 0), (std::vector<std::string>{"one", "two"}));
  std::vector<GlyphQuad> quads;
  f->Layout("A b", 0, 20, quads);
  EXPECT_EQ(quads.size(), 2u);  // the space draws nothing
  EXPECT_LT(quads[0].screen.xMax(), quads[1].screen.x + 1);
}

TEST(Font, DecodesUtf8) {
  struct Case {
    const char* text;
    std::vector<uint32_t> codepoints;
  };
  // Two bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9. A lead byte cut off by the end, or a stray
  // continuation byte, gives one U+FFFD, and the x after the stray byte is still read.
  const Case cases[] = {{"a", {'a'}}, {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
                        {"\xE2\x82\xAC", {0x20AC}}, {"\xC3", {0xFFFD}}, {"\x80x", {0xFFFD, 'x'}}};
  for (const Case& c : cases) {
    std::string_view s(c.text);
    std::vector<uint32_t> got;
    // NextCodepoint moves i itself. It has to advance on malformed bytes too, or this loop would
    // never end.
    for (size_t i = 0; i < s.size();) got.push_back(NextCodepoint(s, i));
    EXPECT_EQ(got, c.codepoints) << c.text;
  }
}

}  // namespace
}  // namespace engine
