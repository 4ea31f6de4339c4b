/*
 * Forwards a component's lookups and messages to its game object and turns changes of state into
 * enable and disable hooks. A behaviour's own switch and its object's activity both count:
 * setEnabled stores the flag, then passes the change to SetLive, which calls a hook only when the
 * state really flips.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace engine {

const TypeDesc& Component::StaticType() {
  static const TypeDesc desc = [] {
    TypeDesc d;
    d.name = "Component";
    d.SetBase(nullptr);
    return d;
  }();
  return desc;
}

const TypeDesc& Component::type() const { return StaticType(); }

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

bool Component::isActiveAndEnabled() const {
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return false;
  if (type_ && type_->IsA(Behaviour::StaticType()))
    return static_cast<const Behaviour*>(this)->enabled_;
  return true;
}

// live_ changes before the hook runs, so an OnComponentEnable that calls setEnabled(false) gets
// its OnComponentDisable at once, nested inside.
void Component::SetLive(bool live) {
  if (live == live_) return;
  live_ = live;
  if (live) OnComponentEnable();
  else OnComponentDisable();
}

void Component::SendMessage(std::string_view method, const Value& arg,
                            SendMessageOptions options) const {
  gameObject_->SendMessage(method, arg, options);
}

void Component::BroadcastMessage(std::string_view method, const Value& arg,
                                 SendMessageOptions options) const {
  gameObject_->BroadcastMessage(method, arg, options);
}

void Behaviour::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // The flag is kept even when the object is inactive or outside the scene; no hook runs then.
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  if (!gameObject_->inScene_) return;
  SetLive(on);
}

ENGINE_REGISTER_TYPE(Behaviour)

void Behaviour::Describe(TypeInfo<Behaviour>& t) {
  t.summary("A component that can be switched off: \"enabled\": false in a scene (or a scripted set) leaves it in place doing nothing until it is enabled.");
}

}  // namespace engine
