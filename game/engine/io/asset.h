#pragma once
// Asset: a named resource shared by the scenes that use it (texture, mesh, sound, material, ...).
#include <string>

#include "engine/core/object.h"

namespace engine {

class Asset : public Object {
 public:
  ~Asset() override = default;
  // "kind/name" as scenes write it, e.g. "texture/checker".
  std::string assetPath() const;
  virtual const char* kind() const = 0;
};

}  // namespace engine
