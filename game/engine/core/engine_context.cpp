#include "engine/core/engine_context.h"

#include <stdexcept>

namespace engine {

EngineContext* EngineContext::current_ = nullptr;

EngineContext::EngineContext() = default;

EngineContext::~EngineContext() {
  // Newest first: a state made by another's first use may refer to it.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) slots_[*it].reset();
  if (current_ == this) {
    current_ = nullptr;
    Random::Bind(nullptr);
  }
}

void EngineContext::MakeCurrent() {
  current_ = this;
  Random::Bind(&random);
}

size_t EngineContext::NewSlotId() {
  static size_t next = 0;  // type ids, the same for every context; not engine state
  return next++;
}

void EngineContext::NoContext() { throw std::logic_error("no engine is current"); }

}  // namespace engine
