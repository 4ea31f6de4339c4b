#include "engine/core/engine_context.h"

#include <stdexcept>

namespace engine {

EngineContext* EngineContext::current_ = nullptr;

// A new engine starts from the program's own class-wide values, whatever an engine before it left.
EngineContext::EngineContext() : classValues_(ClassValues::Initial()) {}

EngineContext::~EngineContext() {
  // While its states go, no context is current: what they hold must not reach for engine state
  // (nor make a state again) as it is destroyed.
  current_ = nullptr;
  Random::Bind(nullptr);
  // Newest first: a state made by another's first use may refer to it.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) slots_[*it].reset();
  if (restore_ && restore_ != this) restore_->MakeCurrent();
}

void EngineContext::Switch() {
  if (current_) current_->classValues_ = ClassValues::Save();
  current_ = this;
  Random::Bind(&random);
  classValues_.Restore();
}

size_t EngineContext::NewSlotId() {
  static size_t next = 0;  // type ids, the same for every context; not engine state
  return next++;
}

void EngineContext::NoContext() { throw std::logic_error("no engine is current"); }

}  // namespace engine
