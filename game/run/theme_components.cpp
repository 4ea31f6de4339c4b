// The four theme components share their choice of column.
#include <array>

#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/physics/terrain_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/terrain.h"
#include "flow/main_menu.h"
#include "literals.h"
#include "run/theme_material.h"
#include "run/theme_music.h"
#include "run/theme_sky_colour.h"
#include "run/theme_terrain.h"

namespace game {

using namespace engine;
namespace lit = game::literals;

namespace {
// 0 default, 1 tier 1, 2 tier 2, 3 anything else.
int Column(const std::string& theme) {
  // These numbers are the order of the sky palette and the cases of the material and clip
  // switches, so a change here must be made in all of them.
  if (theme == lit::defaultTheme) return 0;
  if (theme == lit::themeTier1) return 1;
  if (theme == lit::themeTier2) return 2;
  return 3;
}
}  // namespace

void ThemeSkyColour::Describe(TypeInfo<ThemeSkyColour>& t) {
  t.summary("Gives the camera on its object the current theme's background colour, and follows the theme when the menu changes it.");
}
ENGINE_REGISTER_TYPE(ThemeSkyColour)

Color32 ThemeSkyColour::ColourOf(const std::string& theme) {
  static constexpr std::array<Color32, 4> colours{Color32(255, 186, 110, 5), Color32(213, 169, 255, 5),
                                                  Color32(110, 164, 255, 5), Color32(195, 255, 150, 5)};
  // Column returns only 0 to 3, which keeps this unchecked index inside the four entries. Tier 1,
  // for example, gives entry 1, (213, 169, 255).
  return colours[static_cast<size_t>(Column(theme))];
}

// The first Apply is unconditional; after that Update calls it only when the theme name differs
// from the one last applied, so the component lookup does not run every frame.
void ThemeSkyColour::Start() { Apply(); }
void ThemeSkyColour::Update() {
  if (applied_ != MainMenu::currentTheme) Apply();
}
void ThemeSkyColour::Apply() {
  // Recorded before the lookup that can throw, so a missing camera is reported once per theme
  // change and not again on every Update.
  applied_ = MainMenu::currentTheme;
  auto* cam = GetComponent<Camera>();
  if (!cam) throw MissingReferenceError("'" + gameObject()->name + "' has no camera");
  cam->backgroundColor = static_cast<Color>(ColourOf(applied_));
}

void ThemeMaterial::Describe(TypeInfo<ThemeMaterial>& t) {
  t.summary("Gives the renderer on its object the current theme's material.");
  t.field("tier1Material", &ThemeMaterial::tier1Material).doc("in the Dusk theme");
  t.field("defaultThemeMaterial", &ThemeMaterial::defaultThemeMaterial).doc("in the Day theme");
  t.field("tier2Material", &ThemeMaterial::tier2Material).doc("in the Glacier theme");
  t.field("tier3Material", &ThemeMaterial::tier3Material).doc("in the Neon theme");
}
ENGINE_REGISTER_TYPE(ThemeMaterial)

const std::shared_ptr<Material>& ThemeMaterial::MaterialOf(const std::string& theme) const {
  // Returns a reference to the member itself, so the result is valid only as long as this
  // component lives.
  switch (Column(theme)) {
    case 0: return defaultThemeMaterial;
    case 1: return tier1Material;
    case 2: return tier2Material;
    // Also the material for a theme name that Column does not recognise.
    default: return tier3Material;
  }
}

void ThemeMaterial::Start() { Apply(); }
void ThemeMaterial::Update() {
  if (applied_ != MainMenu::currentTheme) Apply();
}
void ThemeMaterial::Apply() {
  // Set first for the same reason as in the sky component: a missing renderer throws once per
  // theme change.
  applied_ = MainMenu::currentTheme;
  auto* r = GetComponent<MeshRenderer>();
  if (!r) throw MissingReferenceError("'" + gameObject()->name + "' has no renderer");
  r->setMaterial(MaterialOf(applied_));
}

void ThemeMusic::Describe(TypeInfo<ThemeMusic>& t) {
  t.summary("Plays the current theme's clip on the audio source of its object.");
  t.field("tier1Clip", &ThemeMusic::tier1Clip).doc("played in the Dusk theme");
  t.field("defaultThemeClip", &ThemeMusic::defaultThemeClip).doc("played in the Day theme");
  t.field("tier2Clip", &ThemeMusic::tier2Clip).doc("played in the Glacier theme");
  t.field("tier3Clip", &ThemeMusic::tier3Clip).doc("played in the Neon theme");
}
ENGINE_REGISTER_TYPE(ThemeMusic)

const std::shared_ptr<AudioClip>& ThemeMusic::ClipOf(const std::string& theme) const {
  switch (Column(theme)) {
    case 0: return defaultThemeClip;
    case 1: return tier1Clip;
    case 2: return tier2Clip;
    // Unrecognised theme names end up with this clip too.
    default: return tier3Clip;
  }
}

void ThemeMusic::Start() { Apply(); }
void ThemeMusic::Update() {
  if (applied_ != MainMenu::currentTheme) Apply();
}
void ThemeMusic::Apply() {
  applied_ = MainMenu::currentTheme;
  auto* a = GetComponent<AudioSource>();
  if (!a) throw MissingReferenceError("'" + gameObject()->name + "' has no audio source");
  const auto& clip = ClipOf(MainMenu::currentTheme);
  // When two themes share a clip, or the source is already playing the right one at Start, the
  // music carries on without starting over. The right clip on a stopped source still goes on to
  // Play.
  if (a->clip == clip && a->isPlaying()) return;
  a->clip = clip;
  a->Play();
}

void ThemeTerrain::Describe(TypeInfo<ThemeTerrain>& t) {
  t.summary("One terrain per theme; only the current theme's stays switched on.");  t.field("themeId", &ThemeTerrain::themeId).doc("the theme whose hills this terrain is: themeDay, themeDusk, themeNight or themeNeon"); }
ENGINE_REGISTER_TYPE(ThemeTerrain)

void ThemeTerrain::Start() { Apply(); }
void ThemeTerrain::Update() {
  if (applied_ != MainMenu::currentTheme) Apply();
}
void ThemeTerrain::Apply() {
  applied_ = MainMenu::currentTheme;
  // Compares names directly instead of using Column, so there is no fallback here: a theme name
  // that equals no terrain's themeId switches all of them off.
  const bool on = themeId == applied_;
  // Terrain and collider are each optional; unlike the other theme components, this one does not
  // throw when its target is absent.
  if (auto* t = GetComponent<Terrain>()) t->setEnabled(on);
  if (auto* c = GetComponent<TerrainCollider>()) c->setEnabled(on);
  // In the game scene a terrain that does not match is removed for good, so a later theme change
  // there cannot bring it back. In other scenes only the terrain and collider are disabled; this
  // component keeps updating and switches them on again when its theme is chosen.
  if (!on && Application::loadedLevelName() == lit::gameSceneName) Destroy(gameObject());
}

}  // namespace game
