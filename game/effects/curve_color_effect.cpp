/*
 * Bakes the colour curves into small lookup textures and draws the picture through them. The
 * curves are evaluated only when updateTextures is set, as Start does; code that changes a curve
 * later must set it again, or the old tables stay in use. OnRenderImage then picks the plain or
 * the depth material and, when a colour is to be swapped, sends the result through a second pass.
 */
#include "effects/curve_color_effect.h"

#include "effects/effect_common.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"

using namespace engine;
using namespace game::effects;

namespace game {

void CurveColorEffect::Describe(TypeInfo<CurveColorEffect>& t) {
  t.summary("Remaps the picture's colours through curves per channel, optionally with a second set for far pixels blended in by depth, and optionally swaps one chosen colour.");
  t.field("redChannel", &CurveColorEffect::redChannel).doc("the curve of red: points [in, out, in-slope, out-slope], in and out 0 to 1");
  t.field("greenChannel", &CurveColorEffect::greenChannel).doc("the curve of green, as redChannel");
  t.field("blueChannel", &CurveColorEffect::blueChannel).doc("the curve of blue, as redChannel");
  t.field("zCurve", &CurveColorEffect::zCurve).doc("depth 0..1 to the share of the far curves").range(0, 1);
  t.field("depthRedChannel", &CurveColorEffect::depthRedChannel).doc("with useDepth: red's curve far away");
  t.field("depthGreenChannel", &CurveColorEffect::depthGreenChannel).doc("with useDepth: green's curve far away");
  t.field("depthBlueChannel", &CurveColorEffect::depthBlueChannel).doc("with useDepth: blue's curve far away");
  t.field("useDepth", &CurveColorEffect::useDepth).doc("blend toward the depth curves with distance");
  t.field("selective", &CurveColorEffect::selective).doc("also replace selectiveFrom by selectiveTo");
  t.field("selectiveFrom", &CurveColorEffect::selectiveFrom).doc("a colour to replace");
  t.field("selectiveTo", &CurveColorEffect::selectiveTo).doc("what it becomes");
  t.field("curveMode", &CurveColorEffect::curveMode).doc("1: the depth curves need the depth texture");
  t.field("simpleShader", &CurveColorEffect::simpleShader).doc("shader of the plain pass");
  t.field("depthShader", &CurveColorEffect::depthShader).doc("shader of the pass with depth curves");
  t.field("selectiveShader", &CurveColorEffect::selectiveShader).doc("shader of the colour replacement");
  t.state("updateTextures", &CurveColorEffect::updateTextures).doc("rebuild the lookup textures before the next frame");
}
ENGINE_REGISTER_TYPE(CurveColorEffect)

CurveColorEffect::CurveColorEffect() {
  Uses("simpleShader", simpleShader, simpleMaterial);
  Uses("depthShader", depthShader, depthMaterial);
  Uses("selectiveShader", selectiveShader, selectiveMaterial);
}

// The device need follows curveMode, while the choice of material in OnRenderImage follows
// useDepth; the two settings are independent.
ScreenEffectBase::DeviceNeeds CurveColorEffect::Needs() const { return {.depth = curveMode == 1}; }

void CurveColorEffect::Start() {
  ScreenEffectBase::Start();
  // Only marks the tables as stale; they are filled on the first frame that is actually drawn.
  updateTextures = true;
}

bool CurveColorEffect::CheckResources() {
  const bool ok = ScreenEffectBase::CheckResources();
  // Made on any device: the curves are written into them even when the effect cannot run.
  auto lookup = [](std::shared_ptr<Texture2D>& tex, int rows) {
    // Existing textures are kept, so repeated calls cost nothing and do not lose the baked curves.
    if (tex) return;
    tex = std::make_shared<Texture2D>(256, rows);
    tex->hideFlags = HideFlags::DontSave;
    // Clamping keeps a lookup at full brightness from wrapping round and blending with the entry
    // for black.
    tex->wrapMode = TextureWrapMode::Clamp;
    tex->filterMode = FilterMode::Bilinear;
  };
  lookup(rgbChannelTex, 4);
  lookup(rgbDepthChannelTex, 4);
  lookup(zCurveTex, 1);
  return ok;
}

// Fills one column per input level, with red, green and blue in rows 0, 1 and 2. It leaves
// updateTextures alone; OnRenderImage clears that after the call.
void CurveColorEffect::UpdateParameters() {
  // Makes sure the textures exist before pixels are written to them.
  CheckResources();
  // Counted in whole steps: adding 1/255 up to 1 in floats can stop short of the last column.
  for (int i = 0; i <= 255; ++i) {
    // Columns run from 0 to 255, so the ends are exactly 0 and 1, and column 51 stands for an
    // input of 0.2.
    const float t = static_cast<float>(i) / 255.0f;
    auto grey = [](float v) {
      // Steep slopes can carry a curve outside 0 to 1 between its points, so the result is cut to
      // what a colour can hold.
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
  // SetPixel changes only the copy in memory; Apply sends it to the graphics device, once for the
  // whole table.
  rgbChannelTex->Apply();
  rgbDepthChannelTex->Apply();
  zCurveTex->Apply();
}

void CurveColorEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!ReadyOrCopy(source, destination)) return;
  if (updateTextures) {
    UpdateParameters();
    updateTextures = false;
  }
  Material* curves = useDepth ? depthMaterial.get() : simpleMaterial.get();
  // A missing material passes the picture on unchanged, since the destination must be written in
  // any case. This comes before the temporary target is taken, so leaving early has nothing to
  // release.
  if (!curves || (selective && !selectiveMaterial)) {
    Graphics::Blit(source, destination);
    return;
  }
  // The colour swap reads the finished curve result, so that needs a target of its own; otherwise
  // the curves draw straight to the destination.
  RenderTexture* target = selective ? Temp(source->width(), source->height()) : destination;
  if (useDepth) {
    if (Camera* cam = OwnCamera()) cam->depthTextureMode = DepthTextureMode::Depth;
    curves->SetTexture("_RgbTex", rgbChannelTex);
    curves->SetTexture("_RgbDepthTex", rgbDepthChannelTex);
    curves->SetTexture("_ZCurve", zCurveTex);
    // Sent with every frame, so changes to the camera's depth settings are picked up.
    SendDepthParams(*curves);
  } else {
    curves->SetTexture("_RgbTex", rgbChannelTex);
  }
  Graphics::Blit(source, target, curves);
  if (selective) {
    selectiveMaterial->SetColor("_KeyColor", selectiveFrom);
    selectiveMaterial->SetColor("_TargetColor", selectiveTo);
    Graphics::Blit(target, destination, selectiveMaterial.get());
    // Only the temporary is released; without the swap, target is the caller's destination.
    RenderTexture::ReleaseTemporary(target);
  }
}

}  // namespace game
