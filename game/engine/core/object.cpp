#include "engine/core/object.h"

#include "engine/core/engine_context.h"

namespace engine {
namespace {
// Ids count per engine, so an engine's ids do not depend on what another made. Objects made with
// no engine current (assets read by a tool) draw from this count instead.
int unboundInstanceId = 1;
int NextInstanceId() {
  EngineContext* c = EngineContext::current();
  return c ? c->nextInstanceId++ : unboundInstanceId++;
}
}  // namespace

namespace detail {
void ThrowMissing(const char* field, const char* type) {
  std::string what = "MissingReferenceError: ";
  if (field) {
    what += "the reference '";
    what += field;
    what += "' is null: it was never set or its object has been destroyed";
  } else {
    what += "a reference";
    if (type) { what += " to "; what += type; }
    what += " is null: it was never set or its object has been destroyed";
  }
  throw MissingReferenceError(what);
}
}  // namespace detail

Object::Object() : instanceId_(NextInstanceId()) {}

Object::~Object() {
  if (anchor_) {
    // Cleared before the object's share is dropped, so handles that outlive the object read null;
    // the last of them deletes the anchor.
    anchor_->target = nullptr;
    if (--anchor_->refs == 0) delete anchor_;
  }
}

detail::Anchor* Object::anchor() {
  if (!anchor_) anchor_ = new detail::Anchor{this, 1};  // the object's own share
  return anchor_;
}

}  // namespace engine
