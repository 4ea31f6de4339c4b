/*
 * Steps the lake's water mode and the camera's simple filters from keys and on-screen buttons, and
 * keeps the two captions in step with them. Update and OnGui both lead to NextWaterMode and
 * NextFilter, then to Refresh, which reads the scene afresh and rewrites the names shown. The
 * active filter is held as filterIndex, a position in the list that CameraFilters looks up on each
 * call, so no component pointers are kept between frames. The water mode itself lives in the
 * ReflectiveWater objects.
 */
#include "water/lake_controls.h"

#include "water/reflective_water.h"
#include "water/single_pass_filters.h"
#include "engine/core/game_object.h"
#include "engine/gui/gui.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"

namespace game {

using namespace engine;

namespace {
const char* ModeName(WaterRenderMode m) {
  switch (m) {
    case WaterRenderMode::Simple: return "simple";
    case WaterRenderMode::Reflective: return "reflective";
    case WaterRenderMode::Refractive: return "refractive";
  }
  return "";
}

// What each filter is called on screen; a filter not listed shows its type's name.
std::string_view FilterName(std::string_view type) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"RampFilter", "Colour ramp"}, {"SquaredThresholdFilter", "Outline"}, {"RampGreyFilter", "Grey ramp"},
      {"PlainFilter", "Sepia"},      {"SwirlFilter", "Swirl"},              {"VortexFilter", "Vortex"},
      {"MotionTrailFilter", "Motion trail"},
  };
  for (const auto& [from, to] : kNames)
    if (from == type) return to;
  return type;
}

// Without a main camera the list is empty, which the callers treat as having no filters.
std::vector<SimpleFilterBase*> CameraFilters() {
  Camera* cam = Camera::main();
  return cam ? cam->gameObject()->GetComponents<SimpleFilterBase>() : std::vector<SimpleFilterBase*>{};
}
}  // namespace

void LakeControls::Describe(TypeInfo<LakeControls>& t) {
  t.summary("The lake scene's controls: a key or a button steps the water through its three modes, another the camera's simple filters one at a time; the buttons show both names.");
  t.field("waterModeKey", &LakeControls::waterModeKey).doc("key that steps the water mode (M)");
  t.field("filterKey", &LakeControls::filterKey).doc("key that steps the filter (F)");
  t.field("labelSize", &LakeControls::labelSize).doc("pixels of the caption line");
  t.state("filterIndex", &LakeControls::filterIndex).doc("the filter on now, -1 for none");
  t.state("waterModeName", &LakeControls::waterModeName).doc("the water mode shown: refractive, reflective or simple");
  t.state("filterName", &LakeControls::filterName).doc("the filter shown, by its name on screen; \"no filter\" for none");
}
ENGINE_REGISTER_TYPE(LakeControls)

void LakeControls::Start() {
  ShowFilter();
  Refresh();
}

void LakeControls::Update() {
  if (Input::GetKeyDown(waterModeKey)) NextWaterMode();
  if (Input::GetKeyDown(filterKey)) NextFilter();
  Refresh();
}

// Each water steps from its own mode, so waters in different modes stay different. Adding 2 modulo
// 3 goes one down without a negative value: 2 gives 1, 1 gives 0, 0 gives 2.
void LakeControls::NextWaterMode() {
  for (ReflectiveWater* w : Object::FindObjectsOfType<ReflectiveWater>()) {
    // Refractive, reflective, simple, and round again.
    const int next = (static_cast<int>(w->waterMode) + 2) % 3;
    w->waterMode = static_cast<WaterRenderMode>(next);
  }
}

void LakeControls::NextFilter() {
  const int count = static_cast<int>(CameraFilters().size());
  // With three filters the index runs -1, 0, 1, 2 and back to -1; with none it stays at -1.
  filterIndex = filterIndex + 1 >= count ? -1 : filterIndex + 1;
  ShowFilter();
}

void LakeControls::ShowFilter() {
  const std::vector<SimpleFilterBase*> filters = CameraFilters();
  // Sets every filter, not just the old and new ones, so at most one is on; -1 matches no position
  // and turns them all off.
  for (size_t i = 0; i < filters.size(); ++i) filters[i]->setEnabled(static_cast<int>(i) == filterIndex);
}

void LakeControls::Refresh() {
  const std::vector<ReflectiveWater*> waters = Object::FindObjectsOfType<ReflectiveWater>();
  // The caption takes the lower of the chosen mode and hardwareMode, from the first water alone:
  // refractive chosen with hardwareMode at simple reads "simple".
  waterModeName = waters.empty() ? "" : ModeName(std::min(waters.front()->waterMode, waters.front()->hardwareMode));
  const std::vector<SimpleFilterBase*> filters = CameraFilters();
  // The upper bound matters because the list is fetched anew and may have shrunk since filterIndex
  // was set.
  filterName = filterIndex >= 0 && filterIndex < static_cast<int>(filters.size()) ? std::string(FilterName(filters[static_cast<size_t>(filterIndex)]->type().name))
                                                                                   : "no filter";
}

void LakeControls::OnGui() {
  const float h = static_cast<float>(labelSize) * 1.6f;
  // Buttons, so that a tap changes them on a touch screen as the keys do on a desktop.
  if (GUI::Button(Rect(8, 8, 420, h), "Water: " + waterModeName + "   (M)")) {
    NextWaterMode();
    Refresh();
  }
  if (GUI::Button(Rect(8, 12 + h, 420, h), "Filter: " + filterName + "   (F)")) {
    NextFilter();
    Refresh();
  }
}

}  // namespace game
