#pragma once
// A flat water surface drawn by its material's shader. SimpleWaterAnimator only scrolls the
// waves; ReflectiveWater also renders, just before the surface is drawn for a camera, the scene
// mirrored in the water plane into a reflection texture and the scene below it into a
// refraction texture, through helper cameras whose near plane is the water plane, and picks the
// shader's simple, reflective or refractive variant by global keyword.
#include <map>
#include <memory>

#include "engine/core/script_component.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"

namespace game {

enum class WaterRenderMode { Simple = 0, Reflective = 1, Refractive = 2 };

// Scrolls the two wave layers of its material by the wave speed.
class SimpleWaterAnimator : public engine::ScriptComponent {
  ENGINE_TYPE(SimpleWaterAnimator, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<SimpleWaterAnimator>& t);
  void Update() override;
};

class ReflectiveWater : public engine::ScriptComponent {
  ENGINE_TYPE(ReflectiveWater, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ReflectiveWater>& t);
  // Settings.
  WaterRenderMode waterMode = WaterRenderMode::Refractive;  // the mode wanted
  bool disablePixelLights = true;  // helper views drawn without per-pixel lights
  int textureSize = 256;           // pixels across both helper targets
  float clipPlaneOffset = 0.07f;   // world units above the surface where the helpers clip
  int reflectLayers = -1;          // layer mask of the reflection (the water layer never shows)
  int refractLayers = -1;          // layer mask of the refraction (the water layer never shows)

  // State.
  // Helper cameras by the instance id of the camera they serve (an id is never reused).
  std::map<int, engine::Ref<engine::Camera>> reflectionCameras;
  std::map<int, engine::Ref<engine::Camera>> refractionCameras;
  std::shared_ptr<engine::RenderTexture> reflectionTexture;
  std::shared_ptr<engine::RenderTexture> refractionTexture;
  WaterRenderMode hardwareMode = WaterRenderMode::Refractive;  // the best the material and device allow
  int reflectionTextureSize = 0;
  int refractionTextureSize = 0;
  // Set while a surface is being prepared, so the helpers' own renders draw water without
  // preparing it again.
  static inline bool renderingWater = false;

  void Update() override;
  void OnWillRenderObject() override;
  void OnDisable() override;
  void OnDestroy() override;

  WaterRenderMode DetectHardwareMode() const;
  // Helper renders made since start, for tests and the frame counter of the lake scene.
  static inline int helperRenders = 0;

 private:
  void CreateWaterObjects(engine::Camera& cam, WaterRenderMode mode, engine::Camera*& refl, engine::Camera*& refr);
  engine::Camera* HelperFor(std::map<int, engine::Ref<engine::Camera>>& cameras, engine::Camera& cam,
                            const char* prefix);
  static void CopyCameraSettings(const engine::Camera& src, engine::Camera* dest);
  void Release();
};

}  // namespace game
