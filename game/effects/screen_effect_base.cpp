#include "effects/screen_effect_base.h"

#include <algorithm>

#include "effects/effect_literals.h"
#include "effects/screen_effect_helpers.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/system_info.h"

using namespace engine;
namespace L = game::effect_literals;

namespace game {

void ScreenEffectBase::Describe(TypeInfo<ScreenEffectBase>& t) {
  t.summary("What every camera image effect shares.");
  t.state("supportsHdrTargets", &ScreenEffectBase::supportsHdrTargets).doc("half-float targets can be drawn into (refreshed by each check)");
  t.state("isSupported", &ScreenEffectBase::isSupported).doc("the effect can run; cleared by MarkNotSupported");
}
ENGINE_REGISTER_TYPE(ScreenEffectBase)

void ScreenEffectBase::Start() { CheckResources(); }

void ScreenEffectBase::OnEnable() { isSupported = true; }

bool ScreenEffectBase::CheckResources() {
  if (uses_.empty()) {
    Log::Warning(std::string(L::overrideWarningPrefix) + EffectName() + L::overrideWarningSuffix);
    return isSupported;
  }
  const DeviceNeeds needs = Needs();
  // A device that cannot run the effect at all is not the shaders' fault: no error per shader.
  if (CheckSupport(needs.depth, needs.hdr)) {
    for (const ShaderUse& use : uses_) *use.material = MakeMaterial(use);
    CheckMoreResources();
  }
  if (!isSupported) ReportAutoDisable();
  return isSupported;
}

void ScreenEffectBase::Uses(const char* field, std::shared_ptr<Shader>& shader, std::shared_ptr<Material>& material,
                            bool optional) {
  uses_.push_back({field, &shader, &material, optional});
}

bool ScreenEffectBase::ReadyOrCopy(RenderTexture* source, RenderTexture* destination, bool canDraw) {
  if (CheckResources() && canDraw &&
      std::all_of(uses_.begin(), uses_.end(), [](const ShaderUse& u) { return u.optional || *u.material; }))
    return true;
  Graphics::Blit(source, destination);
  return false;
}

void ScreenEffectBase::OnDisable() {
  for (const ShaderUse& use : uses_) use.material->reset();
}

bool ScreenEffectBase::CheckSupport(bool needDepth) {
  isSupported = true;
  supportsHdrTargets = SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGBHalf);
  if (!SystemInfo::supportsImageEffects() || !SystemInfo::supportsRenderTextures()) {
    MarkNotSupported();
    return false;
  }
  if (needDepth && !SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::Depth)) {
    MarkNotSupported();
    return false;
  }
  // The engine knows one depth mode, so adding the flag keeps whatever was set.
  if (needDepth)
    if (Camera* cam = OwnCamera()) cam->depthTextureMode = DepthTextureMode::Depth;
  return true;
}

bool ScreenEffectBase::CheckSupport(bool needDepth, bool needHdr) {
  if (!CheckSupport(needDepth)) return false;
  if (needHdr && !supportsHdrTargets) {
    MarkNotSupported();
    return false;
  }
  return true;
}

void ScreenEffectBase::MarkNotSupported() {
  setEnabled(false);
  isSupported = false;
}

void ScreenEffectBase::ReportAutoDisable() {
  Log::Warning(std::string(L::autoDisableWarningPrefix) + EffectName() + L::autoDisableWarningSuffix);
}

bool ScreenEffectBase::CheckShader(const Shader* shader) {
  Log::Info(std::string(L::legacyShaderNoticePrefix) + (shader ? shader->name : "(none)") + L::legacyShaderNoticeInfix +
            EffectName() + L::legacyShaderNoticeSuffix);
  if (!shader || !shader->isSupported()) MarkNotSupported();
  return false;
}

std::shared_ptr<Material> ScreenEffectBase::CheckShaderAndCreateMaterial(const std::shared_ptr<Shader>& shader,
                                                                         const std::shared_ptr<Material>& material) {
  auto s = shader;
  auto m = material;
  return MakeMaterial({nullptr, &s, &m, false});
}

std::shared_ptr<Material> ScreenEffectBase::CreateMaterial(const std::shared_ptr<Shader>& shader,
                                                           const std::shared_ptr<Material>& material) {
  auto s = shader;
  auto m = material;
  return MakeMaterial({nullptr, &s, &m, true});
}

// A required shader that is missing turns the effect off, one that cannot run marks it
// unsupported with an error; an optional one is quietly left without a material.
std::shared_ptr<Material> ScreenEffectBase::MakeMaterial(const ShaderUse& use) {
  const std::shared_ptr<Shader>& shader = *use.shader;
  const std::shared_ptr<Material>& material = *use.material;
  if (!shader) {
    ReportMissingShader(use.field);
    if (!use.optional) setEnabled(false);
    return nullptr;
  }
  const bool supported = shader->isSupported();
  if (supported && material && material->shader() == shader) return material;
  if (!supported) {
    if (use.optional) return nullptr;
    MarkNotSupported();
    Log::Error(std::string(L::unsupportedShaderErrorPrefix) + shader->name + L::unsupportedShaderErrorInfix +
               EffectName() + L::unsupportedShaderErrorSuffix);
    return nullptr;
  }
  auto made = std::make_shared<Material>(shader);
  made->hideFlags = HideFlags::DontSave;
  return made;
}

void ScreenEffectBase::ReportMissingShader(const char* field) const {
  std::string message = std::string(L::missingShaderMessage) + EffectName();
  if (field) message += std::string(L::missingShaderFieldInfix) + field + L::missingShaderFieldSuffix;
  Log::Info(message);
}

void ScreenEffectBase::DrawBorder(RenderTexture* destination, Material* material) {
  ScreenEffectHelpers::DrawBorder(destination, material);
}

Camera* ScreenEffectBase::OwnCamera() const { return gameObject() ? gameObject()->GetComponent<Camera>() : nullptr; }

void ScreenEffectBase::SendDepthParams(Material& material) const {
  if (const Camera* cam = OwnCamera()) material.SetVector("_DepthParams", Vector4(cam->nearClipPlane, cam->farClipPlane, 0, 0));
}

}  // namespace game
