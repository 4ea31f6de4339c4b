#include "run/boost_zone_start.h"

namespace game {

void BoostZoneStart::Describe(engine::TypeInfo<BoostZoneStart>& t) { t.global("boostActive", &BoostZoneStart::boostActive); }
ENGINE_REGISTER_TYPE(BoostZoneStart)

}  // namespace game
