#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "literals.h"
#include "motor/timed_destructor.h"

namespace game {

using namespace engine;

void TimedDestructor::Describe(TypeInfo<TimedDestructor>& t) {
  t.field("lifetime", &TimedDestructor::lifetime);
  t.field("releaseChildren", &TimedDestructor::releaseChildren);
  t.method(literals::destroyOperationName, &TimedDestructor::DestroySelf);
}
ENGINE_REGISTER_TYPE(TimedDestructor)

void TimedDestructor::Awake() { Invoke(literals::destroyOperationName, lifetime); }

void TimedDestructor::DestroySelf() {
  if (releaseChildren) transform()->DetachChildren();
  Object::Destroy(gameObject());
}

}  // namespace game
