#include "effects/curve_color_effect.h"

#include "effects/effect_common.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"

using namespace engine;
using namespace game::effects;

namespace game {

void CurveColorEffect::Describe(TypeInfo<CurveColorEffect>& t) {
  t.summary("Remaps the picture's colours through curves per channel, optionally with a second set for far pixels blended in by depth, and optionally swaps one chosen colour.");
  t.field("redChannel", &CurveColorEffect::redChannel);
  t.field("greenChannel", &CurveColorEffect::greenChannel);
  t.field("blueChannel", &CurveColorEffect::blueChannel);
  t.field("zCurve", &CurveColorEffect::zCurve).doc("depth 0..1 to the share of the far curves").range(0, 1);
  t.field("depthRedChannel", &CurveColorEffect::depthRedChannel);
  t.field("depthGreenChannel", &CurveColorEffect::depthGreenChannel);
  t.field("depthBlueChannel", &CurveColorEffect::depthBlueChannel);
  t.field("useDepth", &CurveColorEffect::useDepth);
  t.field("selective", &CurveColorEffect::selective).doc("also replace selectiveFrom by selectiveTo");
  t.field("selectiveFrom", &CurveColorEffect::selectiveFrom);
  t.field("selectiveTo", &CurveColorEffect::selectiveTo);
  t.field("curveMode", &CurveColorEffect::curveMode).doc("1: the depth curves need the depth texture");
  t.field("simpleShader", &CurveColorEffect::simpleShader);
  t.field("depthShader", &CurveColorEffect::depthShader);
  t.field("selectiveShader", &CurveColorEffect::selectiveShader);
  t.state("updateTextures", &CurveColorEffect::updateTextures).doc("rebuild the lookup textures before the next frame");
}
ENGINE_REGISTER_TYPE(CurveColorEffect)

void CurveColorEffect::Start() {
  ScreenEffectBase::Start();
  updateTextures = true;
}

bool CurveColorEffect::CheckResources() {
  // A device that cannot run the effect at all is not the shaders' fault: no error per shader.
  if (CheckSupport(curveMode == 1)) {
    simpleMaterial = CheckShaderAndCreateMaterial(simpleShader, simpleMaterial);
    depthMaterial = CheckShaderAndCreateMaterial(depthShader, depthMaterial);
    selectiveMaterial = CheckShaderAndCreateMaterial(selectiveShader, selectiveMaterial);
  }
  auto lookup = [](std::shared_ptr<Texture2D>& tex, int rows) {
    if (tex) return;
    tex = std::make_shared<Texture2D>(256, rows);
    tex->hideFlags = HideFlags::DontSave;
    tex->wrapMode = TextureWrapMode::Clamp;
    tex->filterMode = FilterMode::Bilinear;
  };
  lookup(rgbChannelTex, 4);
  lookup(rgbDepthChannelTex, 4);
  lookup(zCurveTex, 1);
  if (!isSupported) ReportAutoDisable();
  return isSupported;
}

void CurveColorEffect::OnDisable() {
  simpleMaterial.reset();
  depthMaterial.reset();
  selectiveMaterial.reset();
}

void CurveColorEffect::UpdateParameters() {
  CheckResources();
  // Counted in whole steps: adding 1/255 up to 1 in floats can stop short of the last column.
  for (int i = 0; i <= 255; ++i) {
    const float t = static_cast<float>(i) / 255.0f;
    auto grey = [](float v) {
      v = Mathf::Clamp01(v);
      return Color(v, v, v, 1);
    };
    rgbChannelTex->SetPixel(i, 0, grey(redChannel.Evaluate(t)));
    rgbChannelTex->SetPixel(i, 1, grey(greenChannel.Evaluate(t)));
    rgbChannelTex->SetPixel(i, 2, grey(blueChannel.Evaluate(t)));
    rgbDepthChannelTex->SetPixel(i, 0, grey(depthRedChannel.Evaluate(t)));
    rgbDepthChannelTex->SetPixel(i, 1, grey(depthGreenChannel.Evaluate(t)));
    rgbDepthChannelTex->SetPixel(i, 2, grey(depthBlueChannel.Evaluate(t)));
    zCurveTex->SetPixel(i, 0, grey(zCurve.Evaluate(t)));
  }
  rgbChannelTex->Apply();
  rgbDepthChannelTex->Apply();
  zCurveTex->Apply();
}

void CurveColorEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!CheckResources()) {
    Graphics::Blit(source, destination);
    return;
  }
  if (updateTextures) {
    UpdateParameters();
    updateTextures = false;
  }
  Material* curves = useDepth ? depthMaterial.get() : simpleMaterial.get();
  if (!curves || (selective && !selectiveMaterial)) {
    Graphics::Blit(source, destination);
    return;
  }
  RenderTexture* target = selective ? Temp(source->width(), source->height()) : destination;
  if (useDepth) {
    if (Camera* cam = OwnCamera()) cam->depthTextureMode = DepthTextureMode::Depth;
    curves->SetTexture("_RgbTex", rgbChannelTex);
    curves->SetTexture("_RgbDepthTex", rgbDepthChannelTex);
    curves->SetTexture("_ZCurve", zCurveTex);
    SendDepthParams(*curves);
  } else {
    curves->SetTexture("_RgbTex", rgbChannelTex);
  }
  Graphics::Blit(source, target, curves);
  if (selective) {
    selectiveMaterial->SetColor("_KeyColor", selectiveFrom);
    selectiveMaterial->SetColor("_TargetColor", selectiveTo);
    Graphics::Blit(target, destination, selectiveMaterial.get());
    RenderTexture::ReleaseTemporary(target);
  }
}

}  // namespace game
