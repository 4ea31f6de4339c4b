/*
 * Settles whether a camera effect may run and hands out its materials. The verdict lives in
 * isSupported, which OnEnable and CheckSupport set back to true and MarkNotSupported clears while
 * it disables the component. CheckSupport therefore has to come before the materials are asked
 * for: run afterwards, it would wipe out a shader's failure. An empty shader field yields a null
 * material without clearing the flag, so callers test the materials as well as isSupported.
 */
#include "effects/screen_effect_base.h"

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
  Log::Warning(std::string(L::overrideWarningPrefix) + EffectName() + L::overrideWarningSuffix);
  return isSupported;
}

bool ScreenEffectBase::CheckSupport(bool needDepth) {
  // Starts from true so that a failure found by an earlier check does not stick once its cause is
  // gone.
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

// The one-argument overload has to run first, as it refreshes supportsHdrTargets; tested before
// it, the flag would be the previous check's. The camera's depth texture may already be switched
// on when the HDR test fails.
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
  // The outcome shows in isSupported alone; the return value is false for a usable shader too.
  if (!shader || !shader->isSupported()) MarkNotSupported();
  return false;
}

std::shared_ptr<Material> ScreenEffectBase::CheckShaderAndCreateMaterial(const std::shared_ptr<Shader>& shader,
                                                                         const std::shared_ptr<Material>& material) {
  if (!shader) {
    Log::Info(std::string(L::missingShaderMessage) + EffectName());
    setEnabled(false);
    return nullptr;
  }
  const bool supported = shader->isSupported();
  // Reuse needs the very same shader object. Repeated checks thus keep the material and the values
  // set on it, while assigning another shader leads to a new material with none of them.
  if (supported && material && material->shader() == shader) return material;
  if (!supported) {
    MarkNotSupported();
    Log::Error(std::string(L::unsupportedShaderErrorPrefix) + shader->name + L::unsupportedShaderErrorInfix +
               EffectName() + L::unsupportedShaderErrorSuffix);
    return nullptr;
  }
  auto made = std::make_shared<Material>(shader);
  made->hideFlags = HideFlags::DontSave;
  return made;
}

// The lenient counterpart of CheckShaderAndCreateMaterial: a null or unsupported shader gives null
// but leaves the component enabled and isSupported untouched, and an unsupported one is not
// logged. It suits materials the effect can do without.
std::shared_ptr<Material> ScreenEffectBase::CreateMaterial(const std::shared_ptr<Shader>& shader,
                                                           const std::shared_ptr<Material>& material) {
  if (!shader) {
    Log::Info(std::string(L::missingShaderMessage) + EffectName());
    return nullptr;
  }
  const bool supported = shader->isSupported();
  if (supported && material && material->shader() == shader) return material;
  if (!supported) return nullptr;
  auto made = std::make_shared<Material>(shader);
  made->hideFlags = HideFlags::DontSave;
  return made;
}

void ScreenEffectBase::DrawBorder(RenderTexture* destination, Material* material) {
  ScreenEffectHelpers::DrawBorder(destination, material);
}

Camera* ScreenEffectBase::OwnCamera() const { return gameObject() ? gameObject()->GetComponent<Camera>() : nullptr; }

void ScreenEffectBase::SendDepthParams(Material& material) const {
  // Without a camera the material keeps its earlier _DepthParams. Planes at 0.3 and 1000 are sent
  // as (0.3, 1000, 0, 0).
  if (const Camera* cam = OwnCamera()) material.SetVector("_DepthParams", Vector4(cam->nearClipPlane, cam->farClipPlane, 0, 0));
}

}  // namespace game
