#include "effects/normal_edge_effect.h"

#include "effects/effect_common.h"

using namespace engine;

namespace game {

void NormalEdgeEffect::Describe(TypeInfo<NormalEdgeEffect>& t) {
  t.field("mode", &NormalEdgeEffect::mode);
  t.field("sensitivityX", &NormalEdgeEffect::sensitivityX);
  t.field("sensitivityY", &NormalEdgeEffect::sensitivityY);
  t.field("edgeOnlyAmount", &NormalEdgeEffect::edgeOnlyAmount);
  t.field("backgroundColor", &NormalEdgeEffect::backgroundColor);
  t.field("edgeShader", &NormalEdgeEffect::edgeShader);
}
ENGINE_REGISTER_TYPE(NormalEdgeEffect)

NormalEdgeEffect::NormalEdgeEffect() {
  Uses("edgeShader", edgeShader, edgeMaterial);
}

ScreenEffectBase::DeviceNeeds NormalEdgeEffect::Needs() const { return {.depth = true}; }

void NormalEdgeEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!ReadyOrCopy(source, destination)) return;
  source->filterMode = FilterMode::Point;
  Material* m = edgeMaterial.get();
  m->SetVector("_Sensitivity", Vector4(sensitivityX, sensitivityY, 1, sensitivityY));
  m->SetFloat("_EdgeOnly", edgeOnlyAmount);
  m->SetColor("_BgColor", backgroundColor);
  SendDepthParams(*m);
  Graphics::Blit(source, destination, m, mode != EdgeDetectMode::RobertsCross ? 1 : 0);
}

}  // namespace game
