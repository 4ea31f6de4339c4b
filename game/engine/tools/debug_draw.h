#pragma once
// The debug draw module: while Debug is enabled, draws every Debug line and the outlines of the
// scene's physics shapes, camera frusta and light directions over each camera that draws to the
// screen, after the scene and before the GUI. Added after the renderer; closed it does nothing.
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace engine {

class Camera;

class DebugDrawModule : public EngineModule {
 public:
  ~DebugDrawModule() override;

  // The colours of what the module outlines.
  static constexpr Color kColliderColor{0.2f, 1, 0.3f, 1};
  static constexpr Color kTriggerColor{1, 0.6f, 0.1f, 1};
  static constexpr Color kControllerColor{0.2f, 0.85f, 1, 1};
  static constexpr Color kFrustumColor{1, 1, 1, 1};
  static constexpr Color kLightColor{1, 0.95f, 0.2f, 1};

  void Render() override;
  void EndFrame() override;

  // The lines of this frame as x y z r g b a, shapes first, then the Debug lines: what Render
  // draws, kept apart from GL so it can be read without a context. `viewer` is left out of
  // the frusta.
  void Build(const Camera* viewer, std::vector<float>& out) const;
  int linesDrawn() const { return linesDrawn_; }

 private:
  void Upload(const std::vector<float>& vertices);
  void FreeGl();
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int uViewProj_ = -1;
  int generation_ = -1;
  size_t capacity_ = 0;
  int linesDrawn_ = 0;
  std::vector<float> vertices_;
};

}  // namespace engine
