/*
 * Registers QualitySettings and binds its light count as a global, since the count is a static
 * member.
 */
#include "engine/render/quality_settings.h"

namespace engine {

ENGINE_REGISTER_TYPE(QualitySettings)

void QualitySettings::Describe(TypeInfo<QualitySettings>& t) {
  t.summary("How much the renderer does per pixel.");
  t.global("pixelLightCount", &QualitySettings::pixelLightCount).doc("Lights shaded per pixel");
}

}  // namespace engine
