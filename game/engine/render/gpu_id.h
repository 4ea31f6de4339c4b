#pragma once
// GpuId: which GPU copy a texture or mesh has. It names a slot of the device that made the copy
// and the use of that slot, so the copy is found without a lookup by address, and a copy that was
// freed (its slot used again) or made by a device that is gone is never taken for another's.
#include <cstdint>

namespace engine {

struct GpuId {
  uint64_t device = 0;  // the device's generation; 0: no copy yet
  uint32_t slot = 0;
  uint32_t use = 0;
};

}  // namespace engine
