/*
 * Runs the developer tools around each frame of the game. BeforeFrame polls hot reload and decides
 * the frame time, TakeEvent sorts input between overlay and game, and AfterFrame samples the
 * figures, then builds and draws the overlay. The panels read live data every frame and write back
 * only what was changed. They share `selected_`, an instance id and not a pointer, and
 * `fieldError_`, the reason an edit was refused. ImGui may be touched only once EnsureOverlay has
 * succeeded.
 */
#include "engine/tools/dev_tools.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/render/gl_device.h"
#include "engine/storage/prefs.h"
#include "engine/core/debug.h"
#include "engine/tools/hot_reload.h"
#include "engine/tools/inspector_model.h"

namespace engine {

namespace {

// Taken from the steady clock, so only the difference between two readings means anything.
double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}


// The first letter is left out so that "color", "Color" and "baseColor" all match.
bool LooksLikeColour(const std::string& name) {
  return name.find("olor") != std::string::npos || name.find("olour") != std::string::npos ||
         name.find("tint") != std::string::npos;
}

// One editor for a value of the type table; returns true with `out` set when it was changed.
bool EditValue(const char* label, const std::string& name, const Value& v, nlohmann::json& out) {
  if (const bool* b = std::get_if<bool>(&v.data)) {
    bool x = *b;
    if (!ImGui::Checkbox(label, &x)) return false;
    out = x;
    return true;
  }
  if (const int64_t* i = std::get_if<int64_t>(&v.data)) {
    int x = static_cast<int>(*i);
    if (!ImGui::DragInt(label, &x)) return false;
    out = x;
    return true;
  }
  if (const double* d = std::get_if<double>(&v.data)) {
    // The widget works in float. The rounded copy goes to `out` only after an edit, so a value
    // merely shown keeps its full precision.
    float x = static_cast<float>(*d);
    if (!ImGui::DragFloat(label, &x, 0.01f)) return false;
    out = x;
    return true;
  }
  // The upper limit keeps the copy below within the four slots of `x`.
  if (const std::vector<double>* l = v.list(); l && l->size() >= 2 && l->size() <= 4) {
    float x[4] = {};
    for (size_t k = 0; k < l->size(); ++k) x[k] = static_cast<float>((*l)[k]);
    bool changed = false;
    // A colour editor needs at least three numbers, so a pair falls through to DragFloat2 whatever
    // its name.
    if (LooksLikeColour(name) && l->size() >= 3)
      changed = l->size() == 4 ? ImGui::ColorEdit4(label, x) : ImGui::ColorEdit3(label, x);
    else if (l->size() == 2) changed = ImGui::DragFloat2(label, x, 0.01f);
    else if (l->size() == 3) changed = ImGui::DragFloat3(label, x, 0.01f);
    else changed = ImGui::DragFloat4(label, x, 0.01f);
    if (!changed) return false;
    out = nlohmann::json::array();
    for (size_t k = 0; k < l->size(); ++k) out.push_back(x[k]);
    return true;
  }
  // Text, references by path and assets by name: taken when Enter is pressed; empty is none.
  char buf[256] = {};
  if (const std::string* t = v.text()) std::snprintf(buf, sizeof buf, "%s", t->c_str());
  // An unset reference or asset shows as null.
  if (!ImGui::InputTextWithHint(label, v.isNull() ? "null" : "", buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue))
    return false;
  out = buf[0] ? nlohmann::json(buf) : nlohmann::json(nullptr);
  return true;
}

// Integers are tested before numbers in general, because is_number is true for both: 3 becomes an
// int64_t and 3.0 a double. Array elements must be numbers, as get<double> throws on others. Null
// and objects give an empty Value.
Value ToValue(const nlohmann::json& j) {
  if (j.is_boolean()) return Value(j.get<bool>());
  if (j.is_number_integer()) return Value(j.get<int64_t>());
  if (j.is_number()) return Value(j.get<double>());
  if (j.is_string()) return Value(j.get<std::string>());
  if (j.is_array()) {
    std::vector<double> v;
    for (const auto& x : j) v.push_back(x.get<double>());
    return Value(std::move(v));
  }
  return Value();
}

}  // namespace

DevTools::DevTools(Engine& engine, OverlayHost* window, const DevToolsConfig& config)
    : engine_(engine), window_(window) {
  // The engine is given a pointer to a member of this object, so the destructor has to take the
  // module out again.
  engine_.AddModule(&debugDraw_);
  Debug::SetEnabled(config.debugDraw);
  sampleEveryFrame_ = config.sampleEveryFrame;
  engine_.SetTimingFrames(sampleEveryFrame_);
  selectPath_ = config.select;
  if (config.watchFiles) reload_ = std::make_unique<HotReload>(engine_);
  SetInspectorOpen(config.inspector);
  // Comes after `sampleEveryFrame_` is set, since SetStatsOpen reads it to decide whether timing
  // stays on.
  SetStatsOpen(config.stats);
}

DevTools::~DevTools() {
  engine_.SetTimingFrames(false);
  engine_.RemoveModule(&debugDraw_);
  Debug::SetEnabled(false);
  // The window's side of the overlay stops while the ImGui context still exists, then the context
  // goes. StopOverlay is told whether there is still a GL device.
  if (overlayReady_) {
    window_->StopOverlay(GlDevice::current() != nullptr);
    ImGui::DestroyContext();
  }
}

const std::string& DevTools::problem() const {
  // A static empty string gives the returned reference something lasting to point to when hot
  // reload is off.
  static const std::string none;
  return reload_ ? reload_->problem() : none;
}

// Without a window the panel stays closed whatever is asked.
void DevTools::SetInspectorOpen(bool open) { inspectorOpen_ = open && window_; }
void DevTools::SetStatsOpen(bool open) {
  statsOpen_ = open && window_;
  // Timing runs while either the panel or the every-frame sampling needs it, so closing the panel
  // does not cut off the other.
  engine_.SetTimingFrames(statsOpen_ || sampleEveryFrame_);
}

float DevTools::BeforeFrame(float dt) {
  // Polled while paused too, so edits to files still come in.
  if (reload_) reload_->Poll();
  if (paused) {
    // A step runs one frame with the full dt, without the time scale. Otherwise, at a time scale
    // of 0.5, a dt of 0.016 becomes 0.008. A step asked for while running stays pending until the
    // next pause.
    if (!stepPending_) return 0;
    stepPending_ = false;
    return dt;
  }
  return dt * timeScale;
}

bool DevTools::EnsureOverlay() {
  if (overlayReady_) return true;
  // A failed start is remembered and not tried again. A missing GL device is not counted as
  // failure, so a later frame asks again.
  if (overlayFailed_ || !window_ || !GlDevice::current()) return false;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the layout is not saved beside the game
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  if (!window_->StartOverlay()) {
    Log::Error("inspector: the overlay cannot draw in this context");
    // Leaves no half-made context behind; the destructor destroys one only when `overlayReady_` is
    // set.
    ImGui::DestroyContext();
    overlayFailed_ = true;
    return false;
  }
  overlayReady_ = true;
  return true;
}

bool DevTools::TakeEvent(const OverlayEvent& e) {
  using Kind = OverlayEvent::Kind;
  // Handled before the overlay checks, so the keys work before the overlay exists. Key repeats are
  // ignored, or holding a key would switch its panel on and off.
  if (e.kind == Kind::KeyDown && !e.repeat && e.toolKey) {
    switch (e.toolKey) {
      case 1: SetInspectorOpen(!inspectorOpen_); break;
      case 2: Debug::SetEnabled(!Debug::enabled()); break;
      default: SetStatsOpen(!statsOpen_); break;
    }
    return true;
  }
  // The release is taken as well, so the game does not get a key-up for a press it never saw.
  if (e.kind == Kind::KeyUp && e.toolKey) return true;
  // Followed even while the overlay is closed, so the position is already right on the first frame
  // it opens.
  if (e.kind == Kind::PointerMove || e.kind == Kind::PointerButton) {
    pointerX_ = e.x;
    pointerY_ = e.y;
    pointerKnown_ = true;
  } else if (e.kind == Kind::PointerLeft) {
    pointerKnown_ = false;
  }
  if (!overlayReady_ || !overlayOpen()) return false;
  window_->FeedOverlay(e);
  // ImGui settles its capture flags as it builds a frame. Until one has been drawn, the event is
  // fed to the overlay and the game gets it too.
  if (!overlayDrawn_) return false;
  const ImGuiIO& io = ImGui::GetIO();
  // A press or release over the overlay is its own; so is a drag that began on it. The
  // pointer's motion still reaches the game so hover stays right when it leaves the overlay.
  if ((e.kind == Kind::PointerButton || e.kind == Kind::PointerOther) && io.WantCaptureMouse) return true;
  if ((e.kind == Kind::KeyDown || e.kind == Kind::KeyUp || e.kind == Kind::Text) && io.WantCaptureKeyboard)
    return true;
  return false;
}

void DevTools::AfterFrame() {
  // Sampled before the overlay is built, so the figures describe the game's frame without this
  // overlay's cost.
  if (statsOpen_ || sampleEveryFrame_) stats_.Sample(engine_);
  overlayDrawn_ = false;
  if (!overlayOpen() || !EnsureOverlay()) return;
  const double start = NowMs();
  window_->NewOverlayFrame();
  // Must be set before ImGui::NewFrame, which works out hover from it.
  if (pointerKnown_) ImGui::GetIO().MousePos = ImVec2(pointerX_, pointerY_);
  ImGui::NewFrame();
  if (inspectorOpen_) DrawInspector();
  if (statsOpen_) DrawStats();
  if (!problem().empty()) DrawProblem();
  ImGui::Render();
  // The game's last pass may have left a texture bound; the overlay belongs on the screen.
  if (GlDevice* d = GlDevice::current()) d->BindTarget(nullptr);
  window_->DrawOverlay();
  overlayDrawn_ = true;
  overlayMs_ = NowMs() - start;
}

void DevTools::DrawInspector() {
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(380, ImGui::GetIO().DisplaySize.y - 16), ImGuiCond_FirstUseEver);
  // Begin returns false when the window is collapsed or hidden, and End has to be called even
  // then.
  if (!ImGui::Begin("Inspector")) {
    ImGui::End();
    return;
  }
  ImGui::Checkbox("Pause", &paused);
  ImGui::SameLine();
  if (ImGui::Button("Step")) {
    // Pausing as well makes the button work on a running game: the next BeforeFrame returns dt,
    // the one after it 0.
    paused = true;
    Step();
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120);
  ImGui::SliderFloat("Time scale", &timeScale, 0.0f, 4.0f, "%.2f");
  bool lines = Debug::enabled();
  if (ImGui::Checkbox("Debug lines (F2)", &lines)) Debug::SetEnabled(lines);
  ImGui::Text("Scene: %s", engine_.loadedSceneName().c_str());
  if (ImGui::CollapsingHeader("Objects", ImGuiTreeNodeFlags_DefaultOpen)) {
    ImGui::BeginChild("tree", ImVec2(0, 160), true);
    for (GameObject* go : InspectorModel::Roots(engine_)) DrawTree(go);
    ImGui::EndChild();
  }
  DrawSelected();
  if (ImGui::CollapsingHeader("Class-wide values")) DrawClassWide();
  if (ImGui::CollapsingHeader("Saved entries")) DrawSaved();
  ImGui::End();
}

void DevTools::DrawTree(GameObject* go) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  const Transform* t = go->transform();
  if (t->childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (go->GetInstanceID() == selected_) flags |= ImGuiTreeNodeFlags_Selected;
  // The pop below tests the same condition, and nothing between them changes it, so the style
  // stack stays balanced.
  if (!go->activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  // The instance id serves as the ImGui id, so objects with the same name open and close
  // separately and a rename does not fold the node.
  const bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<intptr_t>(go->GetInstanceID())), flags,
                                      "%s  [%s] layer %d", go->name.c_str(), go->tag.c_str(), go->layer);
  if (!go->activeInHierarchy()) ImGui::PopStyleColor();
  // Asks about the last item submitted, so it has to stay ahead of the children's nodes.
  if (ImGui::IsItemClicked()) {
    selected_ = go->GetInstanceID();
    fieldError_.clear();
  }
  if (open) {
    for (Transform* child : t->children()) DrawTree(child->gameObject());
    ImGui::TreePop();
  }
}

void DevTools::DrawSelected() {
  // Tried on each draw until the object exists, then cleared so that it no longer overrides a
  // click in the tree.
  if (!selectPath_.empty()) {
    if (GameObject* wanted = InspectorModel::FindByPath(engine_, selectPath_)) {
      selected_ = wanted->GetInstanceID();
      selectPath_.clear();
    }
  }
  GameObject* go = nullptr;
  // Looked up afresh each frame, because a scene load or a script may have destroyed the object
  // since. An id that matches nothing draws nothing.
  for (GameObject* o : engine_.objects())
    if (o && o->GetInstanceID() == selected_) go = o;
  if (!go) return;
  ImGui::Separator();
  bool active = go->activeSelf();
  if (ImGui::Checkbox("##active", &active)) go->SetActive(active);
  ImGui::SameLine();
  ImGui::TextUnformatted(InspectorModel::PathOf(go).c_str());
  if (!fieldError_.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", fieldError_.c_str());
  int k = 0;
  for (Component* c : go->components()) {
    // The index keeps two components of the same type apart; their headers and fields would
    // otherwise share ImGui ids.
    ImGui::PushID(k++);
    if (ImGui::CollapsingHeader(c->type().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      for (const FieldDesc* f : InspectorModel::Fields(*c)) {
        nlohmann::json value;
        // A refusal is kept in `fieldError_`, which is drawn above the fields and so appears on
        // the next frame. It goes when a later field edit here is accepted or a tree node is
        // clicked.
        if (EditValue(f->name.c_str(), f->name, InspectorModel::Read(*c, *f), value)) {
          std::string why;
          if (InspectorModel::Write(*c, *f, value, &why)) fieldError_.clear();
          else fieldError_ = why;
        }
      }
    }
    ImGui::PopID();
  }
}

void DevTools::DrawClassWide() {
  for (const TypeDesc* t : Types::All()) {
    if (t->globals.empty()) continue;
    ImGui::PushID(t);
    if (ImGui::TreeNode(t->name.c_str())) {
      for (const GlobalDesc& g : t->globals) {
        nlohmann::json value;
        if (EditValue(g.name.c_str(), g.name, g.read(), value)) {
          std::string why;
          if (!InspectorModel::WriteGlobal(g, ToValue(value), &why)) fieldError_ = why;
        }
      }
      ImGui::TreePop();
    }
    ImGui::PopID();
  }
}

void DevTools::DrawSaved() {
  for (const std::string& key : Prefs::Keys()) {
    int v = Prefs::GetInt(key);
    // Reported only on Enter, so a half-typed number is not written to the saved entries.
    if (ImGui::InputInt(key.c_str(), &v, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)) {
      std::string why;
      if (!InspectorModel::WritePref(engine_, key, v, &why)) fieldError_ = why;
    }
  }
}

void DevTools::DrawStats() {
  const FrameFigures& f = stats_.last();
  // 308 is the panel's width of 300 and a margin of 8 from the right edge. The position applies
  // only on first use, so the panel can be moved.
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x - 308, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(300, 0), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Frame")) {
    ImGui::End();
    return;
  }
  std::array<float, FrameStats::kHistory> times{};
  const size_t n = stats_.Ordered(times);
  char caption[48];
  std::snprintf(caption, sizeof caption, "%.2f ms", f.frameMs);
  // The scale is fixed at 0 to 33.3 ms, about 30 frames a second at the top, so the graph's height
  // means the same from frame to frame.
  ImGui::PlotLines("##frame", times.data(), static_cast<int>(n), 0, caption, 0.0f, 33.3f, ImVec2(0, 60));
  ImGui::Text("scripts   %6.2f ms", f.scriptsMs);
  ImGui::Text("physics   %6.2f ms", f.physicsMs);
  ImGui::Text("animation %6.2f ms", f.animationMs);
  ImGui::Text("rendering %6.2f ms", f.renderingMs);
  ImGui::Text("GUI       %6.2f ms", f.guiMs);
  ImGui::Text("audio     %6.2f ms", f.audioMs);
  // The overlay is still being built here, so this is the time of the one before.
  ImGui::Text("tools     %6.2f ms (overlay %.2f ms)", f.toolsMs, overlayMs_);
  ImGui::Separator();
  ImGui::Text("draw calls %d, triangles %lld", f.drawCalls, static_cast<long long>(f.triangles));
  ImGui::Text("objects %d", f.objects);
  ImGui::Text("GPU textures %zu, meshes %zu", f.gpuTextures, f.gpuMeshes);
  ImGui::Text("memory %.1f MB", static_cast<double>(f.memoryKb) / 1024.0);
  ImGui::End();
}

void DevTools::DrawProblem() {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  // The pivot (0, 1) pins the bottom left corner, so a longer message grows upwards. It is placed
  // on every frame and so follows a resized window.
  ImGui::SetNextWindowPos(ImVec2(8, size.y - 8), ImGuiCond_Always, ImVec2(0, 1));
  ImGui::SetNextWindowSize(ImVec2(size.x - 16, 0), ImGuiCond_Always);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.35f, 0.05f, 0.05f, 0.92f));
  ImGui::Begin("Hot reload", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove);
  ImGui::TextWrapped("%s", problem().c_str());
  ImGui::End();
  ImGui::PopStyleColor();
}

}  // namespace engine
