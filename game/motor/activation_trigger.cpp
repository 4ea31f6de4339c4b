/*
 * Acts on a target when its collider trigger is entered. OnTriggerEnter hands each entry to Fire,
 * which counts it down, works out which game object is meant and carries out the one chosen action
 * on it.
 */
#include "motor/activation_trigger.h"

#include "engine/anim/animation.h"
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "literals.h"

namespace game {

using namespace engine;

void ActivationTrigger::Describe(TypeInfo<ActivationTrigger>& t) {
  t.field("target", &ActivationTrigger::target);
  t.field("source", &ActivationTrigger::source);
  t.field("action", &ActivationTrigger::action);
  t.field("remaining", &ActivationTrigger::remaining);
  t.field("repeat", &ActivationTrigger::repeat);
}
ENGINE_REGISTER_TYPE(ActivationTrigger)

void ActivationTrigger::OnTriggerEnter(Collider*) { Fire(); }

void ActivationTrigger::Fire() {
  // With repeat off and remaining at 3, the calls leave 2, 1 and 0, so the third acts; later calls
  // go negative and return.
  --remaining;
  if (remaining != 0 && !repeat) return;
  Object* obj = target ? target.get() : gameObject();
  auto* behaviour = dynamic_cast<Behaviour*>(obj);
  // A behaviour stands for the object it sits on, while Enable needs the behaviour itself and does
  // nothing for a plain game object.
  GameObject* targetObject = behaviour ? behaviour->gameObject() : dynamic_cast<GameObject*>(obj);
  if (!targetObject) return;
  switch (action) {
    case TriggerAction::Broadcast: targetObject->BroadcastMessage(literals::fireMessage, {}, SendMessageOptions::RequireReceiver); break;
    case TriggerAction::Replace:
      if (source) {
        Transform* at = targetObject->transform();
        // The copy takes its pose from the target, so it is made before the target is destroyed.
        Object::Instantiate(source.get(), at->position(), at->rotation());
        Object::Destroy(targetObject);
      }
      break;
    case TriggerAction::Activate: targetObject->SetActive(true); break;
    case TriggerAction::Enable:
      if (behaviour) behaviour->setEnabled(true);
      break;
    case TriggerAction::Animate:
      if (auto* animation = targetObject->GetComponent<Animation>()) animation->Play();
      break;
    case TriggerAction::Deactivate: targetObject->SetActive(false); break;
  }
}

}  // namespace game
