/*
 * Waking schedules a call by name. The literal given to Invoke has to be the one DestroySelf is
 * registered under in Describe, or the timer would have nothing to call.
 */
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "literals.h"
#include "motor/timed_destructor.h"

namespace game {

using namespace engine;

void TimedDestructor::Describe(TypeInfo<TimedDestructor>& t) {
  t.summary("Destroys its object a while after it wakes, optionally letting its children go.");
  t.field("lifetime", &TimedDestructor::lifetime).doc("seconds from Awake to destruction");
  t.field("releaseChildren", &TimedDestructor::releaseChildren).doc("detach the children first, so they stay");
  t.method(literals::destroyOperationName, &TimedDestructor::DestroySelf);
}
ENGINE_REGISTER_TYPE(TimedDestructor)

void TimedDestructor::Awake() { Invoke(literals::destroyOperationName, lifetime); }

void TimedDestructor::DestroySelf() {
  // This has to come before Destroy, which would take children that are still attached along with
  // the object.
  if (releaseChildren) transform()->DetachChildren();
  Object::Destroy(gameObject());
}

}  // namespace game
