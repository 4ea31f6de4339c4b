#pragma once
// ClassValues: the class-wide values of every registered type (the globals of the type table),
// read out as a whole and written back. Each engine keeps its own set: it starts from the values
// the program had as its first engine was made, and the set goes in and out with the engine as
// it becomes current, so a run in one engine never changes what another, or the next, sees.
// Values an engine holds itself (render settings) are its context's and are left out.
#include <utility>
#include <vector>

#include "engine/core/value.h"

namespace engine {

struct GlobalDesc;

class ClassValues {
 public:
  // Every class-wide value as it is now.
  static ClassValues Save();
  // As they were when the first engine was made.
  static const ClassValues& Initial();
  // Writes each saved value back.
  void Restore() const;
  bool empty() const { return values_.empty(); }

 private:
  std::vector<std::pair<const GlobalDesc*, Value>> values_;
};

}  // namespace engine
