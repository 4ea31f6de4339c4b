#pragma once
// The tools of a windowed run, for people who build scenes and components: the inspector
// overlay (F1, --inspector), debug drawing (F2, --debug-draw), frame statistics (F3) and hot
// reload (--watch-files). The overlay's Dear ImGui context is made the first time it opens;
// closed, the tools add nothing to a frame but a look at the tool keys.
#include <memory>
#include <string>

#include "engine/tools/debug_draw.h"
#include "engine/tools/frame_stats.h"
#include "engine/tools/overlay_host.h"

namespace engine {

class Engine;
class GameObject;
class HotReload;

struct DevToolsConfig {
  bool inspector = false;   // open from the start
  bool debugDraw = false;
  bool stats = false;       // the statistics panel open from the start
  bool watchFiles = false;
  bool sampleEveryFrame = false;
  std::string select;             // "Root/Child": the object the inspector shows first  // figures even while their panel is closed (for the trace)
};

class DevTools {
 public:
  // `window` may be null (a headless run): then only debug drawing, figures and hot reload work,
  // and only when asked for.
  DevTools(Engine& engine, OverlayHost* window, const DevToolsConfig& config);
  ~DevTools();
  DevTools(const DevTools&) = delete;
  DevTools& operator=(const DevTools&) = delete;

  // Before each frame: saved edits come in. Returns the frame time the game should run with:
  // 0 while paused (but for one frame after a step), scaled by the time scale otherwise.
  float BeforeFrame(float dt);
  // After the frame, its screenshots taken, before it is shown: the figures and the overlays.
  void AfterFrame();

  // The window's events go here first; true for an event the tools take (their keys, and the
  // pointer or keyboard while the overlay wants them), which the game then never sees.
  bool TakeEvent(const OverlayEvent& e);

  bool inspectorOpen() const { return inspectorOpen_; }
  bool statsOpen() const { return statsOpen_; }
  void SetInspectorOpen(bool open);
  void SetStatsOpen(bool open);
  bool overlayOpen() const { return inspectorOpen_ || statsOpen_ || !problem().empty(); }

  bool paused = false;
  float timeScale = 1;
  void Step() { stepPending_ = true; }

  const FrameStats& stats() const { return stats_; }
  DebugDrawModule& debugDraw() { return debugDraw_; }
  const std::string& problem() const;  // hot reload's last refused edit
  // CPU time of the last overlay frame (building and drawing it), in milliseconds.
  double overlayMs() const { return overlayMs_; }

 private:
  bool EnsureOverlay();
  void DrawInspector();
  void DrawTree(GameObject* go);
  void DrawSelected();
  void DrawClassWide();
  void DrawSaved();
  void DrawStats();
  void DrawProblem();

  Engine& engine_;
  OverlayHost* window_;
  DebugDrawModule debugDraw_;
  FrameStats stats_;
  std::unique_ptr<HotReload> reload_;
  bool inspectorOpen_ = false, statsOpen_ = false;
  bool stepPending_ = false;
  bool sampleEveryFrame_ = false;
  bool overlayReady_ = false, overlayFailed_ = false;
  bool overlayDrawn_ = false;  // a frame of the overlay was built, so its wants are known
  int selected_ = -1;          // instance id of the selected object
  std::string fieldError_;
  std::string selectPath_;  // selected as soon as an object at that path exists
  double overlayMs_ = 0;
  // Where the window's events last put the pointer (window pixels), given to the overlay each
  // frame so it agrees with what the game saw.
  float pointerX_ = 0, pointerY_ = 0;
  bool pointerKnown_ = false;
};

}  // namespace engine
