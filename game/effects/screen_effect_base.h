#pragma once
// ScreenEffectBase: what every camera image effect shares. It asks once whether the device can
// run the effect at all, makes the effect's materials from its shaders when first needed, turns
// the effect off cleanly (with a log line saying why) when something is missing or unsupported,
// and draws the one-texel border some effects clear before a radial blur.
//
// A derived effect overrides CheckResources (support check, its materials, ReportAutoDisable when
// unsupported) and starts its OnRenderImage with: if (!CheckResources()) copy and return.
#include <memory>
#include <string>

#include "engine/core/script_component.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"

namespace engine {
class Camera;
}

namespace game {

class ScreenEffectBase : public engine::ScriptComponent {
  ENGINE_TYPE(ScreenEffectBase, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ScreenEffectBase>& t);

  // State.
  bool supportsHdrTargets = true;  // half-float targets can be drawn into (refreshed by each check)
  bool isSupported = true;         // the effect can run; cleared by MarkNotSupported

  virtual void DrawBorder(engine::RenderTexture* destination, engine::Material* material);
  virtual void MarkNotSupported();
  virtual bool CheckShader(const engine::Shader* shader);
  virtual void ReportAutoDisable();
  virtual bool CheckSupport(bool needDepth, bool needHdr);
  virtual bool CheckSupport(bool needDepth);
  void Start() override;
  virtual bool CheckResources();
  virtual bool CheckSupport() { return CheckSupport(false); }
  void OnEnable() override;
  virtual std::shared_ptr<engine::Material> CreateMaterial(const std::shared_ptr<engine::Shader>& shader,
                                                           const std::shared_ptr<engine::Material>& material);
  virtual std::shared_ptr<engine::Material> CheckShaderAndCreateMaterial(const std::shared_ptr<engine::Shader>& shader,
                                                                         const std::shared_ptr<engine::Material>& material);

 protected:
  // The camera this effect sits on (null when it sits elsewhere).
  engine::Camera* OwnCamera() const;
  // Near and far plane of the own camera as _DepthParams, for shaders that decode depth.
  void SendDepthParams(engine::Material& material) const;
  std::string EffectName() const { return type().name; }
};

}  // namespace game
