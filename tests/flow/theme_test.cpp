/*
 * Checks the menu's row of theme buttons, the fade that hides a theme switch, and the backdrop
 * behind it. Unlocks are written to Prefs before the menu is built, a button press sets a pending
 * theme, and the cover's alpha is then followed update by update until the current theme changes
 * beneath it. Button positions come from the frame record, while colours come from a painter that
 * keeps the draw commands of the repaint pass. ThemeTest builds a small menu in code;
 * MenuSceneTest loads the real scene file and its assets to check sky, ground and hills.
 */
#include "flow/menu_fixture.h"

#include "engine/gui/gui_draw.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/terrain.h"
#include "engine/io/assets.h"
#include "engine/core/scene_catalog.h"
#include "run/theme_sky_colour.h"

using namespace engine;
using game::MainMenu;
namespace lit = game::literals;

namespace {
// Keeps what the repaint pass asks to draw, for the tints.
class KeepPainter : public GuiPainter {
 public:
  // Replaced at each paint, so queries always answer for the latest repaint and not for earlier
  // frames.
  std::vector<GuiDrawCommand> painted;
  void Paint(const std::vector<GuiDrawCommand>& commands) override { painted = commands; }
};

struct ThemeTest : testing_support::MenuFixture {
  void SetUp() override {
    MenuFixture::SetUp();
    // The GUI holds a plain pointer to a member of this fixture. The base TearDown clears it
    // before the member is destroyed.
    GUI::painter() = &painter;
  }
  void Unlock(const std::vector<const char*>& keys) {
    for (const char* key : keys) Prefs::SetInt(key, 1);
  }
  // The grey of the button's background: 0 when tinted black, 1 when white, -1 for any colour.
  float Tint(const char* label) {
    auto g = Shown(label, "Button");
    EXPECT_TRUE(g) << label;
    if (!g) return -1;
    // The frame record knows the label and the painter knows the colours; the shared screen
    // rectangle ties the two together. The first matching background wins.
    for (const GuiDrawCommand& c : painter.painted)
      if (c.kind == GuiDrawCommand::Kind::Background && c.screen == g->screen)
        return c.color.r == c.color.g && c.color.g == c.color.b ? c.color.r : -1;
    return -1;
  }
  // The grey of the text drawn last over the button, which is what the player reads.
  float TextGrey(const char* label) {
    auto g = Shown(label, "Button");
    if (!g) return -1;
    // There is no early return: a later text over the same rectangle replaces the grey of an
    // earlier one, as it would on screen.
    float grey = -1;
    for (const GuiDrawCommand& c : painter.painted)
      if (c.kind == GuiDrawCommand::Kind::Text && c.screen == g->screen)
        grey = c.color.r == c.color.g && c.color.g == c.color.b ? c.color.r : -1;
    return grey;
  }
  // The cover's alpha after each of the next n updates.
  std::vector<float> Fade(int n) {
    std::vector<float> a;
    // Runs the frames itself, so the first entry is the alpha after one further update, not the
    // alpha at the time of the call.
    for (int i = 0; i < n; ++i) {
      Frame();
      a.push_back(cover->color.a);
    }
    return a;
  }
  KeepPainter painter;
};

// The menu scene from its file, with the assets it names.
struct MenuSceneTest : ThemeTest {
  void SetUp() override {
    ThemeTest::SetUp();
    Assets::Clear();
    Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
    eng.scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
  }
  void TearDown() override {
    // The scene goes first, while the assets it uses are still there, and the base fixture closes
    // last.
    eng.DestroyAll();
    Assets::Clear();
    ThemeTest::TearDown();
  }
  // Fills the same menu and cover pointers that Build would, so the inherited helpers work on the
  // loaded scene. The seven frames let the panel open, as in Open.
  void Load() {
    eng.LoadScene(lit::menuSceneName);
    menu = GameObject::Find("Menu")->GetComponent<MainMenu>();
    cover = menu->coverOverlay.get();
    camera = GameObject::Find("Main Camera")->GetComponent<Camera>();
    ground = GameObject::Find("Ground")->GetComponent<MeshRenderer>();
    Frames(7);
  }
  // What the backdrop shows: the sky, the ground's material and the one terrain switched on.
  struct Backdrop {
    Color sky;
    std::string ground;
    std::string hills;
  };
  Backdrop Shows() const {
    Backdrop b{camera->backgroundColor, ground->sharedMaterial()->assetPath(), ""};
    // Joins the names of all listed terrains, so two at once would read like "Hills_day
    // Hills_dusk" and fail the comparison with a single name.
    for (Terrain* t : Terrain::all()) b.hills += (b.hills.empty() ? "" : " ") + t->gameObject()->name;
    return b;
  }
  static void Expect(const Backdrop& b, const char* theme, const char* ground, const char* hills) {
    // The expected sky is taken from the game's own colour lookup, so this test checks that the
    // camera follows the theme, not which colour a theme has.
    EXPECT_TRUE(b.sky == static_cast<Color>(game::ThemeSkyColour::ColourOf(theme))) << theme;
    EXPECT_EQ(b.ground, ground);
    EXPECT_EQ(b.hills, hills);
  }
  Camera* camera = nullptr;
  MeshRenderer* ground = nullptr;
};

struct Row {
  const char* name;
  std::vector<const char*> unlocked;
  const char* active;
  std::vector<std::pair<const char*, Rect>> buttons;  // in drawing order
  const char* black;
};
}  // namespace

TEST_F(ThemeTest, TheRowShowsTheUnlockedThemesWithTheActiveOneInBlack) {
  // Drawing order is not the order on screen. From left to right the full row is tier 1, default,
  // tier 2, tier 3, each starting where the last one ends: 50 + 164 = 214, 214 + 124 = 338, 338 +
  // 144 = 482.
  const Row cases[] = {
      {"none", {}, lit::defaultTheme, {}, nullptr},
      {"tier 1", {lit::themeTier1}, lit::defaultTheme,
       {{lit::themeTier1Label, Rect(50, 10, 164, 30)}, {lit::defaultThemeLabel, Rect(214, 10, 124, 30)}},
       lit::defaultThemeLabel},
      {"all, tier 2 active", {lit::themeTier1, lit::themeTier2, lit::themeTier3}, lit::themeTier2,
       {{lit::themeTier3Label, Rect(482, 10, 104, 30)},
        {lit::themeTier2Label, Rect(338, 10, 144, 30)},
        {lit::themeTier1Label, Rect(50, 10, 164, 30)},
        {lit::defaultThemeLabel, Rect(214, 10, 124, 30)}},
       lit::themeTier2Label},
  };
  for (const Row& c : cases) {
    SCOPED_TRACE(c.name);
    // Unlocks persist in the store, so without this the themes of one case would still be unlocked
    // in the next.
    Prefs::DeleteAll();
    Unlock(c.unlocked);
    Rebuild();
    // Set directly and after the rebuild, which skips the fade; the following frame draws the row
    // with it.
    MainMenu::currentTheme = c.active;
    Frame();
    EXPECT_EQ(Shown(lit::themeHintText).has_value(), c.unlocked.empty());
    std::vector<std::string> drawn;
    // The shop button shares the screen but is not part of the row. Any other button counts, so an
    // unexpected one fails the size check.
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i].kind == "Button" && shown[i].text != lit::shopLabel) drawn.push_back(shown[i].text);
    ASSERT_EQ(drawn.size(), c.buttons.size());
    for (size_t i = 0; i < c.buttons.size(); ++i) {
      EXPECT_EQ(drawn[i], c.buttons[i].first);
      EXPECT_TRUE(Shown(c.buttons[i].first)->rect == c.buttons[i].second) << c.buttons[i].first;
      // The label to be black is null only in the case without buttons, where this loop does not
      // run. A new case with buttons must name one, since a string cannot be built from null.
      EXPECT_FLOAT_EQ(Tint(c.buttons[i].first), c.buttons[i].first == std::string(c.black) ? 0.0f : 1.0f)
          << c.buttons[i].first;
      // Black or not, every button's label reads in the skin's white.
      EXPECT_FLOAT_EQ(TextGrey(c.buttons[i].first), 1.0f) << c.buttons[i].first;
    }
    // The tint stops at the row: what came before it is white.
    EXPECT_FLOAT_EQ(Tint(lit::shopLabel), 1.0f);
  }
}

TEST_F(ThemeTest, TheLargeRowStandsWhereTheScaleSaysAndOnlyTierTwoShowsNoHint) {
  Device::setGeneration(8);
  Unlock({lit::themeTier2});
  Open();
  EXPECT_FALSE(Shown(lit::themeHintText));
  // At scale 3 the height is three times the small row's 30, but x and width are not simply
  // tripled: 338 becomes 354 and 144 becomes 152.
  EXPECT_TRUE(Shown(lit::themeTier2Label)->rect == Rect(354, 10, 152, 90));
}

TEST_F(ThemeTest, ASwitchHappensBehindTheCoverInTheSeventhUpdate) {
  Unlock({lit::themeTier1});
  Open();
  Press(lit::themeTier1Label);
  // The press only records the wish: the fade is armed and the theme is pending, while the current
  // one stays.
  EXPECT_EQ(menu->themeFadeState, 1);
  EXPECT_EQ(MainMenu::pendingTheme, lit::themeTier1);
  EXPECT_EQ(MainMenu::currentTheme, lit::defaultTheme);
  std::vector<std::string> themes;
  std::vector<float> alpha;
  for (int i = 0; i < 14; ++i) {
    Frame();
    alpha.push_back(cover->color.a);
    themes.push_back(MainMenu::currentTheme);
  }
  // The cover climbs by 0.2 and does not turn at 1.0 but one step later, at 1.2. The seventh
  // update switches the theme and takes the first step down. The descent likewise passes 0.0 and
  // rests at -0.2, which the last two values show.
  const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f, -0.2f, -0.2f};
  for (int i = 0; i < 14; ++i) EXPECT_NEAR(alpha[i], expected[i], 1e-5) << "update " << i + 1;
  EXPECT_EQ(themes[5], lit::defaultTheme);
  EXPECT_EQ(themes[6], lit::themeTier1);
  EXPECT_EQ(menu->themeFadeState, 0);
  EXPECT_LT(cover->color.a, -0.19f);
  EXPECT_FLOAT_EQ(Tint(lit::themeTier1Label), 0.0f);
  // The next switch starts from the cover left below zero.
  Press(lit::defaultThemeLabel);
  Frame();
  // One step up from -0.2 gives 0.0, so a repeated switch begins one step lower than the first one
  // did.
  EXPECT_NEAR(cover->color.a, 0.0f, 1e-6);
}

TEST_F(ThemeTest, PressingTheActiveThemeStartsNoFade) {
  Unlock({lit::themeTier1});
  Open();
  Press(lit::defaultThemeLabel);
  // A fade would have raised the cover to about 0.6 by now.
  Frames(3);
  EXPECT_EQ(menu->themeFadeState, 0);
  EXPECT_FLOAT_EQ(cover->color.a, 0.0f);
}

TEST_F(ThemeTest, ACoverThatStartsOpaqueFadesOutRightAfterStart) {
  // Build and not Open, whose seven frames would have finished this fade before the first value
  // could be recorded.
  Build();
  cover->color.a = 1.0f;
  auto a = Fade(7);
  EXPECT_EQ(menu->themeFadeState, 0);
  EXPECT_NEAR(a[0], 0.8f, 1e-6);
  // Six steps of 0.2 down from 1.0 end near -0.2. No theme is pending, so the fade out changes
  // nothing else.
  EXPECT_LT(a[5], 0.0f);
  EXPECT_EQ(MainMenu::currentTheme, lit::defaultTheme);
}

TEST_F(ThemeTest, TheCoverIsStretchedOverTheScreen) {
  Screen::SetResolution(640, 480);
  Build();
  cover->pixelInset = Rect(2, 3, 1, 1);
  Frame();
  EXPECT_TRUE(cover->pixelInset == Rect(2, 3, 640, 480));
}

TEST_F(MenuSceneTest, EachThemeChangesTheBackdropWhileTheCoverIsFullyUp) {
  Unlock({lit::themeTier1, lit::themeTier2, lit::themeTier3});
  Load();
  // The sky checks read the background colour, which fills the view only when the camera clears to
  // a solid colour.
  EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
  struct Case {
    const char* label;
    const char* theme;
    const char* ground;
    const char* hills;
  };
  // The first entry is the state after loading and is not pressed. The last returns to the
  // default, so leaving the neon theme is covered as well.
  const Case cases[] = {
      {lit::defaultThemeLabel, lit::defaultTheme, "material/menu_ground_day", "Hills_day"},
      {lit::themeTier1Label, lit::themeTier1, "material/menu_ground_dusk", "Hills_dusk"},
      {lit::themeTier2Label, lit::themeTier2, "material/menu_ground_night", "Hills_night"},
      {lit::themeTier3Label, lit::themeTier3, "material/menu_ground_neon", "Hills_neon"},
      {lit::defaultThemeLabel, lit::defaultTheme, "material/menu_ground_day", "Hills_day"},
  };
  Expect(Shows(), cases[0].theme, cases[0].ground, cases[0].hills);
  for (size_t i = 1; i < std::size(cases); ++i) {
    const Case& was = cases[i - 1];
    const Case& c = cases[i];
    SCOPED_TRACE(c.label);
    Press(c.label);
    // Checks the old backdrop after the press and after each update before the switch, so a change
    // that shows through a half-raised cover is caught. The switch is due in the seventh update;
    // ten is only a bound.
    for (int n = 0; MainMenu::currentTheme != c.theme && n < 10; ++n) {
      Expect(Shows(), was.theme, was.ground, was.hills);
      Frame();
    }
    // The backdrop follows in the frame of the switch, under the full cover.
    ASSERT_EQ(MainMenu::currentTheme, c.theme);
    EXPECT_GT(cover->color.a, 0.999f);
    Expect(Shows(), c.theme, c.ground, c.hills);
    // From 1.0 the cover needs six steps to get below zero, and the seventh frame is spare. The
    // fade is then over before the next press.
    Frames(7);
    EXPECT_LT(cover->color.a, 0.0f);
  }
}
