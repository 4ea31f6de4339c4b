#include "effects/normal_edge_effect.h"

#include "effects/effect_common.h"

using namespace engine;

namespace game {

void NormalEdgeEffect::Describe(TypeInfo<NormalEdgeEffect>& t) {
  t.summary("Draws outlines where depth or surface slope jumps, optionally over a plain background instead of the picture.");
  t.field("mode", &NormalEdgeEffect::mode);
  t.field("sensitivityX", &NormalEdgeEffect::sensitivityX).doc("to depth jumps");
  t.field("sensitivityY", &NormalEdgeEffect::sensitivityY).doc("to bends of the surface");
  t.field("edgeOnlyAmount", &NormalEdgeEffect::edgeOnlyAmount).doc("1: outlines over backgroundColor only");
  t.field("backgroundColor", &NormalEdgeEffect::backgroundColor);
  t.field("edgeShader", &NormalEdgeEffect::edgeShader);
}
ENGINE_REGISTER_TYPE(NormalEdgeEffect)

bool NormalEdgeEffect::CheckResources() {
  // A device that cannot run the effect at all is not the shaders' fault: no error per shader.
  if (CheckSupport(true)) {
    edgeMaterial = CheckShaderAndCreateMaterial(edgeShader, edgeMaterial);
  }
  if (!isSupported) ReportAutoDisable();
  return isSupported;
}

void NormalEdgeEffect::OnDisable() { edgeMaterial.reset(); }

void NormalEdgeEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!CheckResources() || !edgeMaterial) {
    Graphics::Blit(source, destination);
    return;
  }
  source->filterMode = FilterMode::Point;
  Material* m = edgeMaterial.get();
  m->SetVector("_Sensitivity", Vector4(sensitivityX, sensitivityY, 1, sensitivityY));
  m->SetFloat("_EdgeOnly", edgeOnlyAmount);
  m->SetColor("_BgColor", backgroundColor);
  SendDepthParams(*m);
  Graphics::Blit(source, destination, m, mode != EdgeDetectMode::RobertsCross ? 1 : 0);
}

}  // namespace game
