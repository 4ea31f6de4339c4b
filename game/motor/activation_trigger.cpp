/*
 * Counts down on each trigger entry and, when the count lets it through, applies the chosen action
 * to the target's game object. The collider callback only forwards to Fire, so calling Fire
 * directly uses up an entry too. The countdown runs in the remaining field itself, so the
 * configured value changes during play.
 */
#include "motor/activation_trigger.h"

#include "engine/anim/animation.h"
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "literals.h"

namespace game {

using namespace engine;

void ActivationTrigger::Describe(TypeInfo<ActivationTrigger>& t) {
  t.summary("A trigger volume that, after a number of entries, acts on a target object: sends it a message, replaces it, activates, enables, animates or deactivates it.");
  t.field("target", &ActivationTrigger::target).doc("object or behaviour acted on; none: this object");
  t.field("source", &ActivationTrigger::source).doc("what Replace puts in the target's place");
  t.field("action", &ActivationTrigger::action).doc("0 sends the target a message (Broadcast), 1 puts source in its place (Replace), 2 activates it, 3 enables it, 4 plays its animation, 5 deactivates it");
  t.field("remaining", &ActivationTrigger::remaining).doc("entries left before it acts");
  t.field("repeat", &ActivationTrigger::repeat).doc("act on every entry once remaining has run out");
}
ENGINE_REGISTER_TYPE(ActivationTrigger)

void ActivationTrigger::OnTriggerEnter(Collider*) { Fire(); }

void ActivationTrigger::Fire() {
  --remaining;
  // Without repeat, a start of 3 goes 2, 1, 0 and the third entry acts; the next makes it -1 and
  // returns here.
  if (remaining != 0 && !repeat) return;
  Object* obj = target ? target.get() : gameObject();
  auto* behaviour = dynamic_cast<Behaviour*>(obj);
  // A behaviour stands for the object that carries it; any other kind of target gives null and
  // nothing happens.
  GameObject* targetObject = behaviour ? behaviour->gameObject() : dynamic_cast<GameObject*>(obj);
  if (!targetObject) return;
  switch (action) {
    case TriggerAction::Broadcast: targetObject->BroadcastMessage(literals::fireMessage, {}, SendMessageOptions::RequireReceiver); break;
    case TriggerAction::Replace:
      if (source) {
        Transform* at = targetObject->transform();
        // The copy takes its place from the target, so it is made before the target is destroyed.
        Object::Instantiate(source.get(), at->position(), at->rotation());
        Object::Destroy(targetObject);
      }
      break;
    case TriggerAction::Activate: targetObject->SetActive(true); break;
    case TriggerAction::Enable:
      // A plain game object as target, the default included, is left as it is.
      if (behaviour) behaviour->setEnabled(true);
      break;
    case TriggerAction::Animate:
      if (auto* animation = targetObject->GetComponent<Animation>()) animation->Play();
      break;
    case TriggerAction::Deactivate: targetObject->SetActive(false); break;
  }
}

}  // namespace game
