/*
 * Turns the component lifecycle hooks into the script's own messages and hands coroutine and timer
 * requests to the current engine, with this script as their owner. Coroutines started by name are
 * looked up in the type description, then take the same path as those passed directly. Requests
 * that reach the engine need one to be current.
 */
#include "engine/core/script_component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

ENGINE_REGISTER_TYPE(ScriptComponent)

void ScriptComponent::Describe(TypeInfo<ScriptComponent>& t) {
  t.summary("A behaviour that takes part in the frame (Update, LateUpdate, FixedUpdate, OnGui, trigger and collision messages, coroutines); every scripted component is made from it.");
}

// Scripts override Awake and its kin rather than these hooks, since overriding a hook would bypass
// Guard.
void ScriptComponent::OnComponentAwake() { Engine::Guard(this, "Awake", [this] { Awake(); }); }
void ScriptComponent::OnComponentEnable() { Engine::Guard(this, "OnEnable", [this] { OnEnable(); }); }
void ScriptComponent::OnComponentDisable() { Engine::Guard(this, "OnDisable", [this] { OnDisable(); }); }
void ScriptComponent::OnComponentDestroy() { Engine::Guard(this, "OnDestroy", [this] { OnDestroy(); }); }

CoroutineHandle ScriptComponent::StartCoroutine(Coroutine routine) {
  return Engine::current()->StartCoroutine(this, std::move(routine));
}

CoroutineHandle ScriptComponent::StartCoroutine(std::string_view method) { return StartCoroutine(method, Value()); }

CoroutineHandle ScriptComponent::StartCoroutine(std::string_view method, const Value& arg) {
  const MethodDesc* m = type().FindMethod(method);
  // A registered method that is not a coroutine ends here too, with the same error and an empty
  // handle as an unknown name.
  if (!m || !m->coroutine) {
    Log::Error("StartCoroutine: " + type().name + " has no coroutine named '" + std::string(method) + "'");
    return {};
  }
  return StartCoroutine(m->coroutine(this, arg));
}

void ScriptComponent::StopCoroutine(CoroutineHandle handle) { Engine::current()->StopCoroutine(this, handle); }
void ScriptComponent::StopAllCoroutines() { Engine::current()->StopCoroutines(this); }

void ScriptComponent::Invoke(std::string_view method, float delay) {
  // The negative rate stands for no repeat; InvokeRepeating with delay 2 and rate 0.5 is due at 2
  // s, 2.5 s, 3 s.
  Engine::current()->Invoke(this, method, delay, -1.0f);
}
void ScriptComponent::InvokeRepeating(std::string_view method, float delay, float rate) {
  Engine::current()->Invoke(this, method, delay, rate);
}
void ScriptComponent::CancelInvoke() { Engine::current()->CancelInvoke(this, {}); }
void ScriptComponent::CancelInvoke(std::string_view method) { Engine::current()->CancelInvoke(this, method); }
bool ScriptComponent::IsInvoking(std::string_view method) const {
  return Engine::current()->IsInvoking(this, method);
}

void ScriptComponent::print(std::string_view message) { Log::Info(message); }

}  // namespace engine
