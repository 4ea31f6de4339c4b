#include "effects/grain_effect.h"

#include <cmath>

#include "effects/effect_common.h"
#include "engine/input/screen.h"
#include "engine/math/random.h"

using namespace engine;

namespace game {

void GrainEffect::Describe(TypeInfo<GrainEffect>& t) {
  t.summary("Film grain, a noise tile laid over the picture in a grid of cells, each reading the tile from a place of its own that changes every frame.");
  t.field("grainParams", &GrainEffect::grainParams).doc("midtone response, shadow/highlight response, strength");
  t.field("channelTiling", &GrainEffect::channelTiling).doc("noise texels across one quad, per channel");
  t.field("channelWeights", &GrainEffect::channelWeights).doc("grain per channel");
  t.field("noiseFilterMode", &GrainEffect::noiseFilterMode).doc("sampling of the noise: 0 point, 1 bilinear, 2 trilinear");
  t.field("noiseTexture", &GrainEffect::noiseTexture).doc("the grain pattern; `texture/NAME`");
  t.field("grainShader", &GrainEffect::grainShader).doc("shader of the grain pass");
}
ENGINE_REGISTER_TYPE(GrainEffect)

GrainEffect::GrainEffect() {
  Uses("grainShader", grainShader, grainMaterial);
}

void GrainEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  // Without a noise tile there is no grain to lay: the picture goes through.
  if (!ReadyOrCopy(source, destination, noiseTexture != nullptr)) return;
  Material* m = grainMaterial.get();
  m->SetVector("_GrainParams", Vector4(grainParams.x, grainParams.y, grainParams.z, 0));
  m->SetVector("_ChannelTiling", Vector4(channelTiling.x, channelTiling.y, channelTiling.z, 0));
  m->SetVector("_ChannelWeights", Vector4(channelWeights.x, channelWeights.y, channelWeights.z, 0));
  m->SetTexture("_NoiseTex", noiseTexture);
  noiseTexture->filterMode = noiseFilterMode;
  DrawNoiseGrid(source, destination, m, noiseTexture.get(), 0);
}

int GrainEffect::DrawNoiseGrid(Texture* source, RenderTexture* destination, Material* material, Texture* noise, int pass) {
  // Cells one noise tile (n texels) of the source wide and as many pixels high, from the
  // bottom-left corner. The shader finds a pixel's cell and the cell's random place in the tile
  // from the frame's seed, so the whole grid is one pass however many cells it has.
  const float n = static_cast<float>(noise->width());
  const float tiles = static_cast<float>(source->width()) / n;
  const float stepX = 1.0f / tiles;
  const float stepY = stepX * static_cast<float>(source->width()) / static_cast<float>(source->height());
  const float targetW = static_cast<float>(destination ? destination->width() : Screen::width());
  const float targetH = static_cast<float>(destination ? destination->height() : Screen::height());
  // 24 bits: every value is exact in the float that carries it.
  const int seed = Random::Range(0, 1 << 24);
  material->SetVector("_GrainCell", Vector4(stepX * targetW, stepY * targetH, static_cast<float>(seed), n));
  Graphics::Blit(source, destination, material, pass);
  // Counted in whole steps, so rounding never adds a stray row or column.
  const int columns = static_cast<int>(std::ceil(1.0f / stepX - 1e-4f));
  const int rows = static_cast<int>(std::ceil(1.0f / stepY - 1e-4f));
  return columns * rows;
}

}  // namespace game
