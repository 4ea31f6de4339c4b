/*
 * Draws the outlines in one shader pass over the picture. Once ReadyOrCopy lets a frame through,
 * the settings and the depth parameters go into edgeMaterial, and a single blit then writes the
 * destination. The settings are sent again each frame, so a change shows in the next image.
 */
#include "effects/normal_edge_effect.h"

#include "effects/effect_common.h"

using namespace engine;

namespace game {

void NormalEdgeEffect::Describe(TypeInfo<NormalEdgeEffect>& t) {
  t.summary("Draws outlines where depth or surface slope jumps, optionally over a plain background instead of the picture.");
  t.field("mode", &NormalEdgeEffect::mode).doc("0 Roberts cross, 1 Sobel: how edges are found from depth and normals");
  t.field("sensitivityX", &NormalEdgeEffect::sensitivityX).doc("to depth jumps");
  t.field("sensitivityY", &NormalEdgeEffect::sensitivityY).doc("to bends of the surface");
  t.field("edgeOnlyAmount", &NormalEdgeEffect::edgeOnlyAmount).doc("1: outlines over backgroundColor only");
  t.field("backgroundColor", &NormalEdgeEffect::backgroundColor).doc("what edgeOnlyAmount fades the picture to");
  t.field("edgeShader", &NormalEdgeEffect::edgeShader).doc("shader of the edge pass");
}
ENGINE_REGISTER_TYPE(NormalEdgeEffect)

NormalEdgeEffect::NormalEdgeEffect() {
  Uses("edgeShader", edgeShader, edgeMaterial);
}

ScreenEffectBase::DeviceNeeds NormalEdgeEffect::Needs() const { return {.depth = true}; }

void NormalEdgeEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!ReadyOrCopy(source, destination)) return;
  // Point sampling returns exact source pixels, not mixtures of neighbours; the mode stays set on
  // the source afterwards.
  source->filterMode = FilterMode::Point;
  Material* m = edgeMaterial.get();
  m->SetVector("_Sensitivity", Vector4(sensitivityX, sensitivityY, 1, sensitivityY));
  m->SetFloat("_EdgeOnly", edgeOnlyAmount);
  m->SetColor("_BgColor", backgroundColor);
  SendDepthParams(*m);
  // Any mode other than RobertsCross, even a value outside the enum, runs pass 1.
  Graphics::Blit(source, destination, m, mode != EdgeDetectMode::RobertsCross ? 1 : 0);
}

}  // namespace game
