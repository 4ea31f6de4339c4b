#include "engine/render/system_info.h"

#include "engine/render/gl_device.h"

namespace engine {

// Image effects need a render texture to draw the camera into and a program to draw it back.
bool SystemInfo::supportsImageEffects() { return SupportsRenderTextureFormat(RenderTextureFormat::ARGB32); }
bool SystemInfo::supportsRenderTextures() { return SupportsRenderTextureFormat(RenderTextureFormat::ARGB32); }

bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format) {
  GlDevice* d = GlDevice::current();
  return d && d->Supports(format);
}

}  // namespace engine
