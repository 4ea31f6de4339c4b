#pragma once
// LayerMask: the names of the 32 object layers and masks built from them. Layers 0, 1, 2, 4 and 5
// are named by the engine (2 is left out of raycasts by the default mask, 4 is the water layer);
// the rest are nameless until a game names them.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
 public:
  static constexpr int kDefault = 0, kTransparentFX = 1, kIgnoreRaycast = 2, kWater = 4, kUI = 5;

  // The layer of a name, or -1 when no layer has it.
  static int NameToLayer(std::string_view name);
  // The name of a layer; empty for a nameless layer or one outside 0..31.
  static std::string LayerToName(int layer);
  // The mask with the bits of the named layers; names no layer has add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  // Names a layer from 8 to 31 (the lower ones are the engine's); false when it cannot.
  static bool SetLayerName(int layer, std::string name);

  int value = 0;
};

}  // namespace engine
