#pragma once
// QualitySettings: how much the renderer does per pixel.
#include "engine/core/type_info.h"

namespace engine {

class QualitySettings {
  ENGINE_STATIC_TYPE(QualitySettings)
 public:
  static void Describe(TypeInfo<QualitySettings>& t);
  // Lights shaded per pixel. The engine has one directional light, and a directional light
  // shades the same per vertex as per pixel on its meshes, so the count changes no picture;
  // scripts lower it around helper renders and put it back.
  static inline int pixelLightCount = 1;
};

}  // namespace engine
