#pragma once
// Camera: draws the scene it sees. The world is left-handed (the camera looks down its +z);
// worldToCameraMatrix maps it into a right-handed view looking down -z, as OpenGL expects.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine_context.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"

namespace engine {

class RenderTexture;
class DepthTextureView;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class DepthTextureMode { None = 0, Depth = 1 };
// Every path draws forward here, one pass per object; the value is kept for scripts that ask.
enum class RenderingPath { UsePlayerSettings = -1, VertexLit = 0, Forward = 1, DeferredLighting = 2 };

class Camera : public Behaviour {
  ENGINE_TYPE(Camera, Behaviour)
 public:
  static void Describe(TypeInfo<Camera>& t);
  Camera();
  ~Camera() override;

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the height seen
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  int cullingMask = -1;  // bit per layer
  float depth = 0;       // lower draws first
  Rect rect{0, 0, 1, 1}; // normalised viewport
  DepthTextureMode depthTextureMode = DepthTextureMode::None;
  bool hdr = false;  // draws into half-float textures for its image effects, where supported
  RenderingPath renderingPath = RenderingPath::UsePlayerSettings;
  std::shared_ptr<RenderTexture> targetTexture;

  // The first enabled camera tagged "MainCamera", or null.
  static Camera* main();
  // The camera drawing right now, or null.
  static Camera* current();
  static const std::vector<Camera*>& allCameras();

  Rect pixelRect() const;  // pixels from the bottom-left of its target
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }
  // Width over height of the view: the pixel rect's, unless set. The projection uses it. A
  // value that gives no picture (not positive, not finite) returns it to following the rect.
  float aspect() const;
  void setAspect(float aspect);
  void ResetAspect();
  bool aspectIsSet() const { return customAspect_; }
  // Either may be written by a script (a mirrored view, an oblique near plane); the camera
  // then keeps the written matrix until it is reset to follow the transform and settings again.
  Matrix4x4 worldToCameraMatrix() const;
  void setWorldToCameraMatrix(const Matrix4x4& m);
  void ResetWorldToCameraMatrix();
  Matrix4x4 projectionMatrix() const;
  void setProjectionMatrix(const Matrix4x4& m);
  void ResetProjectionMatrix();

  // Screen points are pixels from the bottom-left; their z is the distance in front of the camera.
  Ray ScreenPointToRay(const Vector3& screenPoint) const;
  Ray ViewportPointToRay(const Vector3& viewportPoint) const;  // x, y from 0 to 1
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;

  // Draws this camera now (does nothing without GL), also from inside another camera's render.
  void Render();
  // With depthTextureMode Depth: the depth of the last render (null before).
  RenderTexture* depthTexture() const { return depthTexture_; }

 protected:
  void OnComponentEnable() override;
  void OnComponentDisable() override;

 private:
  friend class RenderModule;
  bool customProjection_ = false, customView_ = false, customAspect_ = false;
  float aspect_ = 1;
  Matrix4x4 projection_, view_;
  RenderTexture* depthTexture_ = nullptr;
  std::unique_ptr<RenderTexture> ownedDepthTarget_;
  // The opaque pass's depth, copied for what draws after it: a texture attached to the target
  // being drawn into cannot also be sampled.
  std::unique_ptr<RenderTexture> depthCopy_;
  std::unique_ptr<DepthTextureView> depthView_;
  // The current engine's enabled cameras, and the one rendering now.
  struct Views {
    std::vector<Camera*> cameras;
    Camera* current = nullptr;
  };
  static Views& views() { return EngineContext::Current<Views>(); }
};

class Light : public Behaviour {
  ENGINE_TYPE(Light, Behaviour)
 public:
  static void Describe(TypeInfo<Light>& t);
  Color color = Color::white();
  float intensity = 1;
  // The enabled light that lights the scene (the first one), or null.
  static Light* main();

 protected:
  void OnComponentEnable() override;
  void OnComponentDisable() override;
};

class RenderSettings {
  ENGINE_STATIC_TYPE(RenderSettings)
 public:
  static void Describe(TypeInfo<RenderSettings>& t);
  // The current engine's settings.
  static Color& ambientLight() { return values().ambientLight; }
  // The skybox gradient: above, at and below the horizon.
  static Color& skyTop() { return values().skyTop; }
  static Color& skyHorizon() { return values().skyHorizon; }
  static Color& skyBottom() { return values().skyBottom; }

 private:
  struct Values {
    Color ambientLight{0.25f, 0.27f, 0.32f, 1};
    Color skyTop{0.16f, 0.34f, 0.72f, 1};
    Color skyHorizon{0.72f, 0.82f, 0.93f, 1};
    Color skyBottom{0.32f, 0.3f, 0.3f, 1};
  };
  static Values& values() { return EngineContext::Current<Values>(); }
};

}  // namespace engine
