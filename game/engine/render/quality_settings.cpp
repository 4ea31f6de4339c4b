/*
 * Registers the settings type and describes its static pixelLightCount as a global.
 */
#include "engine/render/quality_settings.h"

namespace engine {

ENGINE_REGISTER_TYPE(QualitySettings)

void QualitySettings::Describe(TypeInfo<QualitySettings>& t) {
  t.global("pixelLightCount", &QualitySettings::pixelLightCount);
}

}  // namespace engine
