#pragma once
// The render module (frame step 9): advances particles, then draws the cameras by depth, each
// with opaque geometry sorted by shader and material to cut state changes, then particles and
// transparent geometry back to front, then its image effects; screen images go over all of
// them. As the GUI's painter it draws the repaint pass's controls on top (step 10).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gui/gui_draw.h"
#include "engine/math/matrix4x4.h"

namespace engine {

class Camera;
class Material;
class MeshRenderer;
class ScreenImage;
class GlDevice;
struct GlProgram;
struct GpuMesh;
class Texture2D;

class Renderer : public EngineModule, public GuiPainter {
 public:
  // Draws when a GL context is current (GlDevice made); otherwise only simulates.
  Renderer();
  ~Renderer() override;
  static Renderer* current() { return current_; }

  void Render() override;
  void Paint(const std::vector<GuiDrawCommand>& commands) override;

  void RenderCamera(Camera& camera);
  // Render without particles and screen images: what the submission benchmark times.
  void RenderCameras();

  // Culls and sorts what a camera will draw, with its matrices already set by RenderCamera or
  // PrepareCamera: the engine's side of submission, without the GL calls.
  void PrepareCamera(Camera& camera);
  void Collect(Camera& camera);

  struct Stats {
    int drawCalls = 0;
    int programChanges = 0;
    int materialChanges = 0;
    int visible = 0;
  };
  const Stats& stats() const { return stats_; }

  // Sends the built-in uniforms of the current camera to a program once per camera.
  void SetFrameUniforms(GlProgram& program);
  bool drawing() const;

 private:
  struct DrawItem {
    uint64_t key;
    float distance;
    const Matrix4x4* model;
    GpuMesh* mesh;
    int submesh;
    Material* material;
  };
  void DrawScene(Camera& cam, const Matrix4x4& view, const Matrix4x4& proj);
  void DrawItems(std::vector<DrawItem>& items);
  void DrawSky(const Matrix4x4& view, const Matrix4x4& proj);
  void DrawParticles(Camera& cam, const Matrix4x4& view);
  void DrawScreenImages();
  Material* Builtin(const char* shader);

  static inline Renderer* current_ = nullptr;
  Stats stats_;
  std::vector<DrawItem> opaque_, transparent_;
  std::vector<float> scratch_;
  std::vector<ScreenImage*> screenImages_;  // this frame's, reused
  std::vector<Matrix4x4> instanceModels_;
  uint64_t frameStamp_ = 0;
  Matrix4x4 view_, proj_, viewProj_;
  Vector3 cameraPosition_;
  std::vector<std::pair<std::string, std::shared_ptr<Material>>> builtins_;
  // GUI backgrounds baked per style and look.
  struct Baked {
    GuiStyle style;
    int look;
    std::unique_ptr<Texture2D> texture;
  };
  std::vector<Baked> baked_;
  struct FontTexture {
    const void* font;
    std::unique_ptr<Texture2D> texture;
  };
  std::vector<FontTexture> fonts_;
};

}  // namespace engine
