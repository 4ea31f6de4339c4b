#include "effects/grain_effect.h"

#include <cmath>

#include "effects/effect_common.h"
#include "engine/math/random.h"

using namespace engine;

namespace game {

void GrainEffect::Describe(TypeInfo<GrainEffect>& t) {
  t.field("grainParams", &GrainEffect::grainParams);
  t.field("channelTiling", &GrainEffect::channelTiling);
  t.field("channelWeights", &GrainEffect::channelWeights);
  t.field("noiseFilterMode", &GrainEffect::noiseFilterMode);
  t.field("noiseTexture", &GrainEffect::noiseTexture);
  t.field("grainShader", &GrainEffect::grainShader);
}
ENGINE_REGISTER_TYPE(GrainEffect)

bool GrainEffect::CheckResources() {
  // A device that cannot run the effect at all is not the shaders' fault: no error per shader.
  if (CheckSupport(false)) {
    grainMaterial = CheckShaderAndCreateMaterial(grainShader, grainMaterial);
  }
  if (!isSupported) ReportAutoDisable();
  return isSupported;
}

void GrainEffect::OnDisable() { grainMaterial.reset(); }

void GrainEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  // Without a noise tile there is no grain to lay: the picture goes through.
  if (!CheckResources() || !grainMaterial || !noiseTexture) {
    Graphics::Blit(source, destination);
    return;
  }
  Material* m = grainMaterial.get();
  m->SetVector("_GrainParams", Vector4(grainParams.x, grainParams.y, grainParams.z, 0));
  m->SetVector("_ChannelTiling", Vector4(channelTiling.x, channelTiling.y, channelTiling.z, 0));
  m->SetVector("_ChannelWeights", Vector4(channelWeights.x, channelWeights.y, channelWeights.z, 0));
  m->SetTexture("_NoiseTex", noiseTexture);
  noiseTexture->filterMode = noiseFilterMode;
  DrawNoiseGrid(source, destination, m, noiseTexture.get(), 0);
}

int GrainEffect::DrawNoiseGrid(Texture* source, RenderTexture* destination, Material* material, Texture* noise, int pass) {
  RenderTexture::setActive(destination);
  const float n = static_cast<float>(noise->width());
  const float tiles = static_cast<float>(source->width()) / n;
  const float stepX = 1.0f / tiles;
  const float stepY = stepX * static_cast<float>(source->width()) / static_cast<float>(source->height());
  const float span = 1.0f / n;
  material->SetTexture("_MainTex", source);
  GL::PushMatrix();
  GL::LoadOrtho();
  int quads = 0;
  if (material->SetPass(pass)) {
    GL::Begin(GL::QUADS);
    // Counted in whole steps, so rounding never adds a stray row or column.
    const int columns = static_cast<int>(std::ceil(1.0f / stepX - 1e-4f));
    const int rows = static_cast<int>(std::ceil(1.0f / stepY - 1e-4f));
    for (int i = 0; i < columns; ++i) {
      const float x = static_cast<float>(i) * stepX;
      for (int j = 0; j < rows; ++j) {
        const float y = static_cast<float>(j) * stepY;
        const float u = std::floor(Random::Range(0.0f, 1.0f) * n) / n;
        const float v = std::floor(Random::Range(0.0f, 1.0f) * n) / n;
        GL::MultiTexCoord2(0, u, v); GL::MultiTexCoord2(1, 0, 0); GL::Vertex3(x, y, 0.1f);
        GL::MultiTexCoord2(0, u + span, v); GL::MultiTexCoord2(1, 1, 0); GL::Vertex3(x + stepX, y, 0.1f);
        GL::MultiTexCoord2(0, u + span, v + span); GL::MultiTexCoord2(1, 1, 1); GL::Vertex3(x + stepX, y + stepY, 0.1f);
        GL::MultiTexCoord2(0, u, v + span); GL::MultiTexCoord2(1, 0, 1); GL::Vertex3(x, y + stepY, 0.1f);
        ++quads;
      }
    }
    GL::End();
  }
  GL::PopMatrix();
  material->SetTexture("_MainTex", static_cast<Texture*>(nullptr));
  return quads;
}

}  // namespace game
