#pragma once
// The render module (frame step 9): advances particles, then draws the cameras by depth, each
// with opaque geometry sorted by shader and material to cut state changes, then particles and
// transparent geometry back to front, then its image effects; screen images go over all of
// them. It is the canvas the GUI paints its repaint pass's controls on, on top (step 10).
//
// Every camera render is a view of its own (matrices, draw lists, target, the current camera),
// pushed on a stack and popped afterwards, so a camera may be rendered from inside another
// camera's render (from OnWillRenderObject, as reflections do) without disturbing it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gui/gui_canvas.h"
#include "engine/gui/gui_canvas_painter.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace engine {

class Camera;
class Material;
class MeshRenderer;
class ScreenImage;
class GlDevice;
struct GlProgram;
struct GpuMesh;
class Texture2D;
class RenderTexture;

class RenderModule : public EngineModule, public GuiCanvas {
 public:
  // Draws when a GL context is current (GlDevice made); otherwise only simulates.
  RenderModule();
  ~RenderModule() override;
  // The current engine's renderer module, or null.
  static RenderModule* current();

  void Render() override;
  // Prepares the programs a coming scene's assets will draw with (see Application::PreloadLevel).
  void Preload(const std::vector<std::shared_ptr<Asset>>& assets) override;

  // Draws one camera now, inside whatever is being drawn; everything is restored afterwards.
  void RenderCamera(Camera& camera);
  // Clears to a camera's sky (its Skybox component's material, or the gradient).
  void ClearWithSkybox(bool clearDepth, Camera& camera);
  static constexpr int kMaxNestedViews = 8;
  int viewDepth() const { return depth_; }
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
    float distance;  // transparent: squared, to the centre; opaque: to the near side of the bounding sphere
    const Matrix4x4* model;
    GpuMesh* mesh;
    int submesh;
    Material* material;
    bool backdrop = false;  // a terrain: drawn after the other opaque geometry of its queue
  };
  struct OpaqueBlock {
    uint64_t queue;
    float distance;
    bool backdrop;
    size_t begin, end;
  };
  // One camera render; kept in a pool by depth so nested renders reuse their lists.
  struct View {
    Camera* camera = nullptr;
    Matrix4x4 view, proj, viewProj;
    Vector3 cameraPosition;
    uint64_t stamp = 0;  // programs holding this stamp have this view's uniforms
    std::vector<MeshRenderer*> visible;
    std::vector<DrawItem> opaque, transparent;
    std::vector<OpaqueBlock> opaqueBlocks;  // scratch of the opaque ordering, kept for its capacity
    std::vector<DrawItem> opaqueOrdered;
    // What was current when the view was pushed, put back when it is popped.
    Camera* outerCamera = nullptr;
    RenderTexture* outerTarget = nullptr;
    int viewport[4] = {};
    bool savedGlobals = false;  // the material globals, pushed for a nested render
  };
  View& ViewAt(int depth);
  View& PushView(Camera& cam);
  void PopView();
  void SetUpView(View& v, Camera& cam);
  void Cull(View& v, Camera& cam);
  static void OrderOpaque(View& v);
  void DrawScene(View& v, Camera& cam);
  void DrawItems(View& v, std::vector<DrawItem>& items);
  void DrawSky(Camera& cam);
  void DrawParticles(View& v, Camera& cam);
  void DrawScreenImages();
  // The engine's own material of a shader, made on first use; with `keyword` enabled when given.
  Material* Builtin(const char* shader, const char* keyword = nullptr);

  // The GUI's canvas.
  Picture MakePicture(int width, int height, std::vector<Color32> pixels, bool sharp) override;
  Vector2 ScreenSize() const override;
  bool Begin() override;
  bool Use(Shading shading) override;
  unsigned TextureName(const void* handle) override;
  void BindTexture(unsigned name) override;
  void SetScissor(bool on, int x, int y, int width, int height) override;
  void Draw(const std::vector<float>& vertices) override;

  Stats stats_;
  std::vector<std::unique_ptr<View>> views_;
  int depth_ = 0;       // views pushed now
  View* active_ = nullptr;  // whose uniforms programs get; the last one drawn between renders
  bool warnedDepth_ = false;
  std::vector<float> scratch_;
  std::vector<ScreenImage*> screenImages_;  // this frame's, reused
  std::vector<Matrix4x4> instanceModels_;
  uint64_t frameStamp_ = 0;
  std::vector<std::pair<std::string, std::shared_ptr<Material>>> builtins_;
  Matrix4x4 guiProjection_;
  int guiTextureUnit_ = -1;
  GuiCanvasPainter guiPainter_{*this};
};

}  // namespace engine
