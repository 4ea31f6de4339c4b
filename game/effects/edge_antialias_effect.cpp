#include "effects/edge_antialias_effect.h"

#include "effects/effect_common.h"

using namespace engine;
using namespace game::effects;

namespace game {

void EdgeAntialiasEffect::Describe(TypeInfo<EdgeAntialiasEffect>& t) {
  t.summary("Smooths the stair-stepped edges of the picture, by one of seven methods with a shader each.");
  t.field("mode", &EdgeAntialiasEffect::mode);
  t.field("edgeThresholdMin", &EdgeAntialiasEffect::edgeThresholdMin).doc("Tuned: contrast always left alone");
  t.field("edgeThreshold", &EdgeAntialiasEffect::edgeThreshold).doc("Tuned: contrast left alone, relative to the brightest neighbour");
  t.field("edgeSharpness", &EdgeAntialiasEffect::edgeSharpness).doc("Tuned: texels the blend reaches along an edge");
  t.field("sharpThreshold", &EdgeAntialiasEffect::sharpThreshold).doc("Sharp: relative contrast of an edge");
  t.field("sharpSharpness", &EdgeAntialiasEffect::sharpSharpness).doc("Sharp: higher keeps edges crisper");
  t.field("mode4AltPass", &EdgeAntialiasEffect::mode4AltPass).doc("Sharp: the wider pass");
  t.field("mode6AltPass", &EdgeAntialiasEffect::mode6AltPass).doc("TwoPass: the wider second pass");
  t.field("lumaShader", &EdgeAntialiasEffect::lumaShader);
  t.field("tunedShader", &EdgeAntialiasEffect::tunedShader);
  t.field("softShader", &EdgeAntialiasEffect::softShader);
  t.field("normalShader", &EdgeAntialiasEffect::normalShader);
  t.field("sharpShader", &EdgeAntialiasEffect::sharpShader);
  t.field("longShader", &EdgeAntialiasEffect::longShader);
  t.field("twoPassShader", &EdgeAntialiasEffect::twoPassShader).doc("one per mode");
}
ENGINE_REGISTER_TYPE(EdgeAntialiasEffect)

bool EdgeAntialiasEffect::CheckResources() {
  // A device that cannot run the effect at all is not the shaders' fault: no error per shader.
  if (CheckSupport(false)) {
    for (int i = 0; i < kModes; ++i) {
      auto& m = modeMaterials[static_cast<size_t>(i)];
      m = CreateMaterial(ModeShader(i), m);
    }
    // The first method is the one every device must run.
    if (lumaShader && !lumaShader->isSupported()) MarkNotSupported();
  }
  if (!isSupported) ReportAutoDisable();
  return isSupported;
}

std::shared_ptr<Shader>& EdgeAntialiasEffect::ModeShader(int m) {
  std::shared_ptr<Shader>* all[kModes] = {&lumaShader, &tunedShader, &softShader, &normalShader,
                                          &sharpShader, &longShader, &twoPassShader};
  return *all[m];
}

void EdgeAntialiasEffect::OnDisable() {
  for (auto& m : modeMaterials) m.reset();
}

void EdgeAntialiasEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  const int index = static_cast<int>(mode);
  Material* m = CheckResources() && index >= 0 && index < kModes ? modeMaterials[static_cast<size_t>(index)].get() : nullptr;
  if (!m) {
    Graphics::Blit(source, destination);
    return;
  }
  switch (mode) {
    case EdgeAntialiasMode::Tuned:
      m->SetFloat("_EdgeThresholdMin", edgeThresholdMin);
      m->SetFloat("_EdgeThreshold", edgeThreshold);
      m->SetFloat("_EdgeSpan", edgeSharpness);
      Graphics::Blit(source, destination, m);
      break;
    case EdgeAntialiasMode::Soft:
      source->anisoLevel = 4;
      Graphics::Blit(source, destination, m);
      source->anisoLevel = 0;
      break;
    case EdgeAntialiasMode::Sharp:
      source->anisoLevel = 0;
      m->SetFloat("_EdgeThreshold", sharpThreshold);
      m->SetFloat("_EdgeSharpness", sharpSharpness);
      Graphics::Blit(source, destination, m, mode4AltPass ? 1 : 0);
      break;
    case EdgeAntialiasMode::TwoPass: {
      source->anisoLevel = 0;
      RenderTexture* lumaInAlpha = Temp(source->width(), source->height());
      Graphics::Blit(source, lumaInAlpha, m, 0);
      Graphics::Blit(lumaInAlpha, destination, m, mode6AltPass ? 2 : 1);
      RenderTexture::ReleaseTemporary(lumaInAlpha);
      break;
    }
    default:
      Graphics::Blit(source, destination, m);
      break;
  }
}

}  // namespace game
