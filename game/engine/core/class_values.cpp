/*
 * Reads registered types' globals into descriptor and value pairs; Restore writes through those
 * pointers, so the descriptors must outlive the set.
 */
#include "engine/core/class_values.h"

#include "engine/core/type_info.h"

namespace engine {

ClassValues ClassValues::Save() {
  ClassValues saved;
  for (const TypeDesc* t : Types::All())
    for (const GlobalDesc& g : t->globals)
      if (!g.engineHeld) saved.values_.emplace_back(&g, g.read());
  return saved;
}

// Must first be called before a run changes any global.
const ClassValues& ClassValues::Initial() {
  static const ClassValues initial = Save();  // taken once: the program's own starting values
  return initial;
}

void ClassValues::Restore() const {
  for (const auto& [global, value] : values_) global->write(value);
}

}  // namespace engine
