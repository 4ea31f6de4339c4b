/*
 * Draws the picture through the material of the chosen mode, with one shader field and one
 * material slot for each mode. The constructor registers these pairs with the base class; each
 * frame OnRenderImage picks the slot by the number of the mode, sends the settings that mode takes
 * and blits. The enum, the constructor's names and ModeShader's list must keep the same order,
 * because the mode's number is the index into all of them.
 */
#include "effects/edge_antialias_effect.h"

#include "effects/effect_common.h"

using namespace engine;
using namespace game::effects;

namespace game {

void EdgeAntialiasEffect::Describe(TypeInfo<EdgeAntialiasEffect>& t) {
  t.summary("Smooths the stair-stepped edges of the picture, by one of seven methods with a shader each.");
  t.field("mode", &EdgeAntialiasEffect::mode).doc("0 luma, 1 tuned (with the thresholds), 2 soft, 3 along the edge normal, 4 sharp, 5 long edges, 6 two passes");
  t.field("edgeThresholdMin", &EdgeAntialiasEffect::edgeThresholdMin).doc("Tuned: contrast always left alone");
  t.field("edgeThreshold", &EdgeAntialiasEffect::edgeThreshold).doc("Tuned: contrast left alone, relative to the brightest neighbour");
  t.field("edgeSharpness", &EdgeAntialiasEffect::edgeSharpness).doc("Tuned: texels the blend reaches along an edge");
  t.field("sharpThreshold", &EdgeAntialiasEffect::sharpThreshold).doc("Sharp: relative contrast of an edge");
  t.field("sharpSharpness", &EdgeAntialiasEffect::sharpSharpness).doc("Sharp: higher keeps edges crisper");
  t.field("mode4AltPass", &EdgeAntialiasEffect::mode4AltPass).doc("Sharp: the wider pass");
  t.field("mode6AltPass", &EdgeAntialiasEffect::mode6AltPass).doc("TwoPass: the wider second pass");
  t.field("lumaShader", &EdgeAntialiasEffect::lumaShader).doc("shader of mode 0");
  t.field("tunedShader", &EdgeAntialiasEffect::tunedShader).doc("shader of mode 1");
  t.field("softShader", &EdgeAntialiasEffect::softShader).doc("shader of mode 2");
  t.field("normalShader", &EdgeAntialiasEffect::normalShader).doc("shader of mode 3");
  t.field("sharpShader", &EdgeAntialiasEffect::sharpShader).doc("shader of mode 4");
  t.field("longShader", &EdgeAntialiasEffect::longShader).doc("shader of mode 5");
  t.field("twoPassShader", &EdgeAntialiasEffect::twoPassShader).doc("one per mode");
}
ENGINE_REGISTER_TYPE(EdgeAntialiasEffect)

EdgeAntialiasEffect::EdgeAntialiasEffect() {
  // The names stand in the order of ModeShader's list, since the loop below pairs both with the
  // same slot. An entry out of place would register one mode's shader under another's field name.
  static const char* const fields[kModes] = {"lumaShader",  "tunedShader", "softShader",   "normalShader",
                                             "sharpShader", "longShader",  "twoPassShader"};
  // Every mode is optional: a mode without its material copies the picture.
  for (int i = 0; i < kModes; ++i) Uses(fields[i], ModeShader(i), modeMaterials[static_cast<size_t>(i)], true);
}

void EdgeAntialiasEffect::CheckMoreResources() {
  // The first method is the one every device must run.
  if (lumaShader && !lumaShader->isSupported()) MarkNotSupported();
}

// Returns the field itself, not a copy, so that the constructor can register it. m must lie in 0
// to 6: the list is indexed without a check.
std::shared_ptr<Shader>& EdgeAntialiasEffect::ModeShader(int m) {
  std::shared_ptr<Shader>* all[kModes] = {&lumaShader, &tunedShader, &softShader, &normalShader,
                                          &sharpShader, &longShader, &twoPassShader};
  return *all[m];
}

void EdgeAntialiasEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!ReadyOrCopy(source, destination)) return;
  const int index = static_cast<int>(mode);
  // A number outside 0 to 6, say 7, gives null here and ends in the plain copy, as does a mode
  // whose material is absent.
  Material* m = index >= 0 && index < kModes ? modeMaterials[static_cast<size_t>(index)].get() : nullptr;
  if (!m) {
    Graphics::Blit(source, destination);
    return;
  }
  switch (mode) {
    case EdgeAntialiasMode::Tuned:
      m->SetFloat("_EdgeThresholdMin", edgeThresholdMin);
      m->SetFloat("_EdgeThreshold", edgeThreshold);
      // edgeSharpness feeds _EdgeSpan; the property _EdgeSharpness belongs to Sharp and takes
      // sharpSharpness.
      m->SetFloat("_EdgeSpan", edgeSharpness);
      Graphics::Blit(source, destination, m);
      break;
    case EdgeAntialiasMode::Soft:
      // The level belongs to the source texture, not to the material, so it is raised for this
      // blit alone and then set to 0, whatever it was before.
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
      // Pass 0 has filled the temporary; pass 1 or 2 reads it, so it can be released only after
      // this blit.
      Graphics::Blit(lumaInAlpha, destination, m, mode6AltPass ? 2 : 1);
      RenderTexture::ReleaseTemporary(lumaInAlpha);
      break;
    }
    default:
      // Luma, Normal and Long come here: they have no settings to send.
      Graphics::Blit(source, destination, m);
      break;
  }
}

}  // namespace game
