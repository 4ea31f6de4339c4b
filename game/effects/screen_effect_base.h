#pragma once
// ScreenEffectBase: what every camera image effect shares. It asks once whether the device can
// run the effect at all, makes the effect's materials from its shaders when first needed, turns
// the effect off cleanly (with a log line saying why) when something is missing or unsupported,
// and draws the one-texel border some effects clear before a radial blur.
//
// A derived effect declares its shaders in its constructor (Uses), says what it needs of the
// device (Needs), and starts its OnRenderImage with: if (!ReadyOrCopy(source, destination))
// return. The base makes and checks the materials, names a shader field left empty, drops the
// materials when the effect is disabled and copies the picture when the effect cannot draw.
#include <memory>
#include <string>
#include <vector>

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
  // Drops the materials of the declared shaders.
  void OnDisable() override;

 protected:
  // What the effect asks of the device; asked at every check, so it may follow the settings.
  struct DeviceNeeds {
    bool depth = false;  // the camera's depth texture
    bool hdr = false;    // half-float targets
  };
  virtual DeviceNeeds Needs() const { return {}; }
  // Declares a shader field and the material made from it. A required one turns the effect off
  // when it is empty or cannot run; an optional one is made only where it runs.
  void Uses(const char* field, std::shared_ptr<engine::Shader>& shader, std::shared_ptr<engine::Material>& material,
            bool optional = false);
  // Resources beyond the declared materials, made after them on a device that runs the effect.
  virtual void CheckMoreResources() {}
  // Checks the resources. When the effect cannot draw (unsupported, a required material missing,
  // or `canDraw` false) it copies source to destination and returns false.
  bool ReadyOrCopy(engine::RenderTexture* source, engine::RenderTexture* destination, bool canDraw = true);

  // The camera this effect sits on (null when it sits elsewhere).
  engine::Camera* OwnCamera() const;
  // Near and far plane of the own camera as _DepthParams, for shaders that decode depth.
  void SendDepthParams(engine::Material& material) const;
  std::string EffectName() const { return type().name; }

 private:
  struct ShaderUse {
    const char* field;
    std::shared_ptr<engine::Shader>* shader;
    std::shared_ptr<engine::Material>* material;
    bool optional;
  };
  std::shared_ptr<engine::Material> MakeMaterial(const ShaderUse& use);
  void ReportMissingShader(const char* field) const;
  std::vector<ShaderUse> uses_;
};

}  // namespace game
