#pragma once
// SystemInfo: what the graphics device can do, asked of the GL context in use. Without one (a
// headless run) nothing is supported, so image effects pass their picture through.
#include "engine/render/render_texture.h"

namespace engine {

class SystemInfo {
 public:
  static bool supportsImageEffects();
  static bool supportsRenderTextures();
  static bool SupportsRenderTextureFormat(RenderTextureFormat format);
  // Half-float targets, for cameras with hdr on.
  static bool supportsHDR() { return SupportsRenderTextureFormat(RenderTextureFormat::ARGBHalf); }
};

}  // namespace engine
