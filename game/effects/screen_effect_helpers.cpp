/*
 * Draws quads in immediate mode, once for each material pass that can be set. The three drawing
 * helpers share one frame: make the destination the active target, push the matrices, load a
 * projection, draw, pop. The matrices are put back but the active target is not, so a caller that
 * goes on drawing elsewhere must set its own target.
 */
#include "effects/screen_effect_helpers.h"

#include <cmath>

#include "effects/effect_literals.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"

using namespace engine;

namespace game {

ENGINE_REGISTER_TYPE(ScreenEffectHelpers)

void ScreenEffectHelpers::Describe(TypeInfo<ScreenEffectHelpers>& t) {
  t.summary("Drawing helpers for the image effects' code; put on a camera it passes the picture through unchanged and says it is not meant to be used so.");
}

void ScreenEffectHelpers::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Log::Info(effect_literals::helperMisuseMessage);
  // The plain copy is what keeps the picture going: without it nothing would be written to the
  // destination.
  Graphics::Blit(source, destination);
}

void ScreenEffectHelpers::DrawCameraAlignedPlane(float distance, Texture* source, RenderTexture* destination,
                                                 Material* material, const Camera& camera) {
  RenderTexture::setActive(destination);
  material->SetTexture("_MainTex", source);
  GL::PushMatrix();
  GL::LoadIdentity();
  GL::LoadProjectionMatrix(camera.projectionMatrix());
  // c is the cotangent of half the vertical view angle, so y is distance times its tangent and x
  // is y times the aspect. At 90 degrees, aspect 2 and distance 10, c is 1 and the corners lie at
  // x = ±20, y = ±10. z is negative because the view looks down the negative z axis; with the
  // identity loaded, these are view space coordinates.
  const float half = camera.fieldOfView * 0.5f * Mathf::Deg2Rad;
  const float c = std::cos(half) / std::sin(half);
  const float x = camera.aspect() / c * distance, y = 1 / c * distance, z = -distance;
  // Drawing into a texture flips v, as the target's rows run the other way up.
  const bool flip = destination != nullptr;
  const float v0 = flip ? 1.0f : 0.0f, v1 = flip ? 0.0f : 1.0f;
  for (int p = 0; p < material->passCount(); ++p) {
    if (!material->SetPass(p)) continue;
    GL::Begin(GL::QUADS);
    GL::TexCoord2(0, v0); GL::Vertex3(-x, -y, z);
    GL::TexCoord2(1, v0); GL::Vertex3(x, -y, z);
    GL::TexCoord2(1, v1); GL::Vertex3(x, y, z);
    GL::TexCoord2(0, v1); GL::Vertex3(-x, y, z);
    GL::End();
  }
  GL::PopMatrix();
}

void ScreenEffectHelpers::DrawBorder(RenderTexture* destination, Material* material) {
  RenderTexture::setActive(destination);
  GL::PushMatrix();
  GL::LoadOrtho();
  // One texel in the 0..1 square of LoadOrtho. A null destination gives 0, hence strips without
  // area that cover nothing.
  const float dx = destination ? 1.0f / static_cast<float>(destination->width()) : 0;
  const float dy = destination ? 1.0f / static_cast<float>(destination->height()) : 0;
  // Each row is x from, x to, y from, y to. For a 200 x 100 target the strips are x 0..0.005, x
  // 0.995..1, y 0..0.01 and y 0.99..1. They overlap in the corners, so a blending material is
  // applied twice there.
  const float strips[4][4] = {{0, dx, 0, 1}, {1 - dx, 1, 0, 1}, {0, 1, 0, dy}, {0, 1, 1 - dy, 1}};
  for (int p = 0; p < material->passCount(); ++p) {
    if (!material->SetPass(p)) continue;
    GL::Begin(GL::QUADS);
    for (const auto& s : strips) {
      GL::TexCoord2(0, 0); GL::Vertex3(s[0], s[2], 0.1f);
      GL::TexCoord2(1, 0); GL::Vertex3(s[1], s[2], 0.1f);
      GL::TexCoord2(1, 1); GL::Vertex3(s[1], s[3], 0.1f);
      GL::TexCoord2(0, 1); GL::Vertex3(s[0], s[3], 0.1f);
    }
    GL::End();
  }
  GL::PopMatrix();
}

void ScreenEffectHelpers::DrawQuad(float x1, float x2, float y1, float y2, Texture* source, RenderTexture* destination,
                                   Material* material) {
  RenderTexture::setActive(destination);
  material->SetTexture("_MainTex", source);
  GL::PushMatrix();
  GL::LoadOrtho();
  for (int p = 0; p < material->passCount(); ++p) {
    // A pass that cannot be set is skipped; its quad would otherwise be drawn with whatever state
    // was set before.
    if (!material->SetPass(p)) continue;
    GL::Begin(GL::QUADS);
    GL::TexCoord2(0, 0); GL::Vertex3(x1, y1, 0.1f);
    GL::TexCoord2(1, 0); GL::Vertex3(x2, y1, 0.1f);
    GL::TexCoord2(1, 1); GL::Vertex3(x2, y2, 0.1f);
    GL::TexCoord2(0, 1); GL::Vertex3(x1, y2, 0.1f);
    GL::End();
  }
  GL::PopMatrix();
}

}  // namespace game
