/*
 * Collects the image effects on its own game object at start, then keeps at most one of them
 * enabled. effects_ and settings_ run in parallel, so current indexes both, and current equal to
 * the count stands for no effect. Tab and the button go through Show, the arrows through Adjust,
 * and both end in Caption, which rebuilds the two texts that OnGui draws. SettingOf hides the
 * differing effect types behind a name, a getter, a setter and a range.
 */
#include "effects/effect_gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/barrel_distort_effect.h"
#include "effects/bloom_flare_effect.h"
#include "effects/crease_effect.h"
#include "effects/curve_color_effect.h"
#include "effects/edge_antialias_effect.h"
#include "effects/focus_band_effect.h"
#include "effects/grain_effect.h"
#include "effects/height_fog_effect.h"
#include "effects/lens_depth_of_field_effect.h"
#include "effects/light_shaft_effect.h"
#include "effects/local_contrast_effect.h"
#include "effects/normal_edge_effect.h"
#include "effects/overlay_effect.h"
#include "effects/scatter_depth_of_field_effect.h"
#include "effects/tone_map_effect.h"
#include "effects/vignette_effect.h"
#include "engine/core/game_object.h"
#include "engine/gui/gui.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"

using namespace engine;

namespace game {

void EffectGallery::Describe(TypeInfo<EffectGallery>& t) {
  t.summary("Shows the image effects on its camera one at a time.");
  t.field("startIndex", &EffectGallery::startIndex).doc("the effect shown first, in component order");
  t.state("current", &EffectGallery::current).doc("shown effect; the count of effects means none");
  t.state("shownName", &EffectGallery::shownName).doc("the shown effect's name on screen; \"No effect\" past the last");
  t.state("settingText", &EffectGallery::settingText).doc("the shown effect's main setting and its value; empty when it has none");
}
ENGINE_REGISTER_TYPE(EffectGallery)

namespace {
// The function keeps the plain pointer, so it reads the effect's present value at each call and
// may be called only while the effect exists.
template <class E, class F>
std::function<float()> Getter(E* e, F E::*field) {
  return [e, field] { return static_cast<float>(e->*field); };
}
template <class E, class F>
std::function<void(float)> Setter(E* e, F E::*field) {
  // Settings travel as float. Enums and integers are rounded to the nearest whole number, so
  // 2.9999 becomes 3 where a bare cast would give 2.
  return [e, field](float v) {
    if constexpr (std::is_enum_v<F>) e->*field = static_cast<F>(static_cast<int>(std::lround(v)));
    else if constexpr (std::is_integral_v<F>) e->*field = static_cast<F>(std::lround(v));
    else e->*field = v;
  };
}
template <class E, class F>
std::function<float()> EnumGetter(E* e, F E::*field) {
  return [e, field] { return static_cast<float>(static_cast<int>(e->*field)); };
}
// What each effect is called on screen; an effect not listed shows its type's name.
std::string_view ShownName(std::string_view type) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"BloomFlareEffect", "Bloom and lens flares"},
      {"ToneMapEffect", "Tone mapping"},
      {"VignetteEffect", "Vignette"},
      {"HeightFogEffect", "Height fog"},
      {"GrainEffect", "Film grain"},
      {"EdgeAntialiasEffect", "Edge smoothing"},
      {"CurveColorEffect", "Colour curves"},
      {"BarrelDistortEffect", "Barrel distortion"},
      {"OverlayEffect", "Overlay"},
      {"NormalEdgeEffect", "Outline"},
      {"CreaseEffect", "Crease shading"},
      {"LocalContrastEffect", "Local contrast"},
      {"LightShaftEffect", "Light shafts"},
      {"FocusBandEffect", "Focus band"},
      {"LensDepthOfFieldEffect", "Depth of field with bokeh"},
      {"ScatterDepthOfFieldEffect", "Depth of field, scattered"},
  };
  for (const auto& [from, to] : kNames)
    if (from == type) return to;
  // This view refers to the caller's text, which must outlive it; Caption copies it into a string
  // at once.
  return type;
}
}  // namespace

EffectGallery::MainSetting EffectGallery::SettingOf(ScreenEffectBase* b) {
// Each use expands to a test that returns on a match, so the first fitting line wins. A type
// derived from another listed one would have to come before it. The field's name in the code
// becomes the caption on screen.
#define KNOB(Type, field, step, lo, hi) \
  if (auto* e = dynamic_cast<Type*>(b)) return {#field, Getter(e, &Type::field), Setter(e, &Type::field), step, lo, hi}
// The count turns into the highest value: 7 modes give the range 0 to 6 in steps of 1.
#define MODE(Type, field, count) \
  if (auto* e = dynamic_cast<Type*>(b)) return {#field, EnumGetter(e, &Type::field), Setter(e, &Type::field), 1, 0, count - 1}
  MODE(EdgeAntialiasEffect, mode, 7);
  KNOB(BloomFlareEffect, bloomIntensity, 0.25f, 0, 4);
  KNOB(LocalContrastEffect, intensity, 0.25f, 0, 4);
  KNOB(CreaseEffect, intensity, 0.25f, 0, 4);
  KNOB(NormalEdgeEffect, edgeOnlyAmount, 0.25f, 0, 1);
  KNOB(BarrelDistortEffect, strengthX, 0.05f, -0.5f, 0.5f);
  KNOB(OverlayEffect, intensity, 0.25f, 0, 2);
  KNOB(LightShaftEffect, shaftIntensity, 0.25f, 0, 4);
  KNOB(VignetteEffect, intensity, 0.125f, 0, 2);
  KNOB(HeightFogEffect, fogDensity, 0.25f, 0, 5);
  if (auto* e = dynamic_cast<GrainEffect*>(b))
    return {"strength", [e] { return e->grainParams.z; }, [e](float v) { e->grainParams.z = v; }, 0.2f, 0, 4};
  // The clamp can shift the steps: from 2, one step down would be 0 and becomes 1, and the next
  // step up gives 3.
  KNOB(FocusBandEffect, focusDistance, 2, 1, 60);
  KNOB(ScatterDepthOfFieldEffect, focusDistance, 2, 1, 60);
  KNOB(LensDepthOfFieldEffect, focalDistance, 2, 1, 60);
  MODE(ToneMapEffect, mapping, 7);
  if (auto* e = dynamic_cast<CurveColorEffect*>(b)) {
    // The S-curve's strength: 0 leaves colours as they are. The scene's own curves are kept
    // until the setting is changed; the strength starts as far as the red curve is pulled down
    // at a quarter.
    auto strength = std::make_shared<float>((0.25f - e->redChannel.Evaluate(0.25f)) / 0.2f);
    // Getter and setter share the strength through the shared pointer, so it stays common to both
    // when the functions are copied.
    auto apply = [e, strength](float s) {
      *strength = s;
      // At strength 0.5 the keys lie at 0.15 and 0.85. At 1.25, the upper limit, they reach 0 and
      // 1, so a higher limit would push them out of the 0 to 1 range.
      const float lo = 0.25f - 0.2f * s, hi = 0.75f + 0.2f * s;
      e->redChannel = e->greenChannel = AnimationCurve{{0, 0, 1, 1}, {0.25f, lo, 1, 1}, {0.75f, hi, 1, 1}, {1, 1, 1, 1}};
      e->blueChannel = AnimationCurve{{0, 0.05f * s, 1, 1}, {0.5f, 0.5f - 0.1f * s, 1, 1}, {1, 1 - 0.1f * s, 1, 1}};
      // The curves take effect through lookup textures, which this flag has rebuilt.
      e->updateTextures = true;
    };
    return {"contrast", [strength] { return *strength; }, apply, 0.25f, 0, 1.25f};
  }
#undef KNOB
#undef MODE
  // An empty name marks an effect without a setting; Adjust and Caption test for it before they
  // use the rest.
  return {"", [] { return 0.0f; }, [](float) {}, 0, 0, 0};
}

void EffectGallery::Start() {
  for (Component* c : gameObject()->components())
    if (auto* e = dynamic_cast<ScreenEffectBase*>(c)) {
      effects_.emplace_back(e);
      settings_.push_back(SettingOf(e));
    }
  // Show needs the full lists, since it wraps the index by their size.
  Show(startIndex);
}

void EffectGallery::Show(int index) {
  const int n = effectCount();
  // Wraps over n + 1 places, the extra one being none. With 3 effects, 4 becomes 0 and -1 becomes
  // 3; with no effects the result is 0, which equals the count and so means none.
  current = ((index % (n + 1)) + n + 1) % (n + 1);
  for (int i = 0; i < n; ++i)
    if (effects_[static_cast<size_t>(i)]) effects_[static_cast<size_t>(i)]->setEnabled(i == current);
  Caption();
}

void EffectGallery::Adjust(int steps) {
  if (current >= effectCount()) return;
  MainSetting& s = settings_[static_cast<size_t>(current)];
  if (s.name.empty()) return;
  // Starts from the effect's present value, so a change made elsewhere is kept. A value already
  // beyond the range is pulled to its nearer end at the first step.
  s.set(std::clamp(s.get() + s.step * static_cast<float>(steps), s.low, s.high));
  Caption();
}

void EffectGallery::Caption() {
  if (current >= effectCount()) {
    shownName = "No effect";
    settingText.clear();
    return;
  }
  ScreenEffectBase* e = effects_[static_cast<size_t>(current)].get();
  shownName = e ? std::string(ShownName(e->type().name)) : "";
  const MainSetting& s = settings_[static_cast<size_t>(current)];
  if (s.name.empty()) {
    settingText.clear();
    return;
  }
  char text[96];
  // Text too long for the buffer is cut, not overrun. Modes show decimals too, as in "mode 1.00".
  std::snprintf(text, sizeof text, "%s %.2f", s.name.c_str(), static_cast<double>(s.get()));
  settingText = text;
}

void EffectGallery::Update() {
  // Tab is handled first, so an arrow pressed in the same frame changes the newly shown effect.
  if (Input::GetKeyDown(KeyCode::Tab)) Next();
  if (Input::GetKeyDown(KeyCode::UpArrow)) Adjust(1);
  if (Input::GetKeyDown(KeyCode::DownArrow)) Adjust(-1);
}

void EffectGallery::OnGui() {
  const float w = static_cast<float>(Screen::width());
  GUI::Box(Rect(12, 12, 420, 64), "");
  // The place in the cycle while an effect shows; past the last one there is nothing to count.
  const bool none = current >= effectCount();
  GUI::Label(Rect(24, 18, 400, 28),
             none ? shownName : std::to_string(current + 1) + "/" + std::to_string(effectCount()) + "  " + shownName);
  GUI::Label(Rect(24, 44, 400, 26), settingText.empty() ? "Tab or the button: next effect" : settingText + "   (up / down)");
  // 192 is the button's width of 180 plus a margin of 12 at the right edge. The labels are already
  // drawn, so a click shows in them at the next call.
  if (GUI::Button(Rect(w - 192, 12, 180, 44), "Next effect")) Next();
}

}  // namespace game
