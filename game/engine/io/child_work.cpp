/*
 * Hands work to the one starter function the program has set; until one is set, a start throws
 * ChildFailure rather than calling a null pointer.
 */
#include "engine/io/child_work.h"

namespace engine {

namespace {
ChildWorkStarter starter = nullptr;
}

void SetChildWorkStarter(ChildWorkStarter s) { starter = s; }

std::unique_ptr<ChildResult> StartChildWork(const ChildWork& work, double seconds, size_t maxBytes,
                                            size_t memoryBytes) {
  if (!starter) throw ChildFailure("this build has no way to run work apart");
  return starter(work, seconds, maxBytes, memoryBytes);
}

}  // namespace engine
