#pragma once
// Numbers and small steps the image effects share.
#include "engine/render/graphics.h"
#include "engine/render/render_texture.h"

namespace game::effects {

// Blur spreads are given in steps of one texel of a 512-pixel picture.
inline constexpr float oneOverBaseSize = 1.0f / 512.0f;

inline float AspectOf(const engine::Texture& t) {
  return static_cast<float>(t.width()) / static_cast<float>(t.height());
}

// A temporary target without depth, at least one pixel on a side.
inline engine::RenderTexture* Temp(int w, int h, engine::RenderTextureFormat f = engine::RenderTextureFormat::ARGB32) {
  return engine::RenderTexture::GetTemporary(w < 1 ? 1 : w, h < 1 ? 1 : h, 0, f);
}

}  // namespace game::effects
