#pragma once
// Water made of cooperating parts on a water object and its tiles. WaterSurface owns the shared
// material and sets its quality and edge blending; PlanarReflector draws one mirrored picture
// per viewing camera per frame into a half-size texture; WaterTileRenderer, on each tile, tells
// both which camera is about to draw it; WaterLightDirection hands the material a light's
// direction; the displacement toggles switch the moving-vertex variant; MeshVertexCache keeps a
// mesh's vertices and normals for editing.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"

namespace game {

enum class WaterQuality { Low = 0, Medium = 1, High = 2 };

class WaterSurface : public engine::ScriptComponent {
  ENGINE_TYPE(WaterSurface, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<WaterSurface>& t);
  std::shared_ptr<engine::Material> sharedMaterial;  // the material of every tile
  WaterQuality quality = WaterQuality::High;  // the shader's level of detail
  bool edgeBlend = true;  // fade the water out where it meets the shore (needs the depth picture)

  void Update() override;
  void UpdateShader();
  void WaterTileBeingRendered(engine::Transform* tile, engine::Camera* camera);
  static int LevelOfDetail(WaterQuality q);
};

class PlanarReflector : public engine::ScriptComponent {
  ENGINE_TYPE(PlanarReflector, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<PlanarReflector>& t);
  PlanarReflector();
  // Settings.
  std::string reflectionProperty;  // the material texture that receives the reflection
  int reflectionMask = 0;          // layers seen in the reflection (the water layer never is)
  bool reflectSkybox = false;      // clear the reflection to the sky instead of clearColor
  engine::Color clearColor{0.5f, 0.5f, 0.5f, 1};
  float clipPlaneOffset = 0.07f;   // world units above the surface where the reflection clips

  // State.
  engine::Ref<engine::Camera> reflectionCamera;
  std::shared_ptr<engine::Material> sharedMaterial;  // from the WaterSurface at start
  std::map<int, bool> renderedThisFrame;  // by camera instance id: served this frame
  std::shared_ptr<engine::RenderTexture> reflectionTarget;  // the camera's target, owned here
  static inline int reflectionRenders = 0;  // since start, for tests and counters

  void Start() override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void WaterTileBeingRendered(engine::Transform* tile, engine::Camera* camera);

 private:
  void RenderFor(engine::Camera& cam);
  engine::Camera* CreateCameraFor(engine::Camera& cam);
  void FitTarget(engine::Camera& cam, engine::Camera& refl);
  void RenderReflection(engine::Camera& cam, engine::Camera* refl);
  void Release();
};

class WaterTileRenderer : public engine::ScriptComponent {
  ENGINE_TYPE(WaterTileRenderer, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<WaterTileRenderer>& t);
  engine::Ref<PlanarReflector> reflector;
  engine::Ref<WaterSurface> surface;

  void Start() override;
  void OnWillRenderObject() override;
};

class WaterLightDirection : public engine::ScriptComponent {
  ENGINE_TYPE(WaterLightDirection, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<WaterLightDirection>& t);
  engine::Ref<engine::Transform> lightSource;
  engine::Ref<WaterSurface> surface;

  void Start() override;
  void Update() override;
};

class DisplacementToggle : public engine::ScriptComponent {
  ENGINE_TYPE(DisplacementToggle, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<DisplacementToggle>& t);
  engine::Ref<WaterSurface> surface;  // looked up on first use

  void OnEnable() override;
  void OnDisable() override;
  WaterSurface* Surface();
};

class WaveDisplacementToggle : public DisplacementToggle {
  ENGINE_TYPE(WaveDisplacementToggle, DisplacementToggle)
 public:
  static void Describe(engine::TypeInfo<WaveDisplacementToggle>& t);
};

// A copy of a mesh's vertices and normals to edit; Update writes them back.
class MeshVertexCache {
 public:
  explicit MeshVertexCache(std::shared_ptr<engine::Mesh> mesh);
  std::shared_ptr<engine::Mesh> mesh;
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector3> normals;
  void Update();
};

}  // namespace game
