#pragma once
// ScriptComponent: the base of the game's components. The engine calls its messages in the
// order of the frame; each call is guarded, so an exception skips only the rest of that call.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"

namespace engine {

class Collider;
struct Collision;
struct ControllerColliderHit;
class RenderTexture;

class ScriptComponent : public Behaviour {
  ENGINE_TYPE(ScriptComponent, Behaviour)
 public:
  static void Describe(TypeInfo<ScriptComponent>& t);
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGui() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnControllerColliderHit(const ControllerColliderHit& /*hit*/) {}
  virtual void OnWillRenderObject() {}
  // A type that overrides this (publicly) is an image effect: its camera calls it every frame
  // it draws, in component order, with the picture so far. The default copies.
  virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination);
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Runs the body up to its first wait inside this call.
  CoroutineHandle StartCoroutine(Coroutine routine);
  CoroutineHandle StartCoroutine(std::string_view method);  // a registered coroutine operation
  CoroutineHandle StartCoroutine(std::string_view method, const Value& arg);
  void StopCoroutine(CoroutineHandle handle);
  void StopAllCoroutines();

  // Calls a registered operation by name after `delay` seconds (and then every `rate` seconds).
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

  static void print(std::string_view message);

  // The messages of Message that T overrides: a handler declared by any class other than this one.
  template <class T>
  static constexpr uint32_t MessagesOf();

 protected:
  void OnComponentAwake() override;
  void OnComponentEnable() override;
  void OnComponentDisable() override;
  void OnComponentDestroy() override;

 private:
  friend class Engine;
  bool started_ = false;
  size_t scriptIndex_ = 0;  // slot in the engine's script list
  size_t handlerIndex_[4] = {};  // slots in the engine's lists of FixedUpdate, Update, LateUpdate, OnGui
};

namespace detail {
template <class C, class F>
constexpr bool DeclaredBelowRoot(F C::*) {
  return !std::is_same_v<C, ScriptComponent>;
}
}  // namespace detail

// ForEachComponent over the scripts of `go` whose type handles `m` (every script for
// Message::Count): the walk of every per-object delivery.
template <class F>
void ForEachScript(GameObject* go, Message m, F&& fn) {
  ForEachComponent(
      go,
      [m](const Component* c) {
        const TypeDesc& t = c->type();
        return t.IsA(ScriptComponent::StaticType()) && (m == Message::Count || t.Handles(m));
      },
      [&fn](Component* c) { fn(static_cast<ScriptComponent*>(c)); });
}

template <class T>
constexpr uint32_t ScriptComponent::MessagesOf() {
  uint32_t m = 0;
  auto note = [&m](bool declared, Message msg) { if (declared) m |= MessageBit(msg); };
  note(detail::DeclaredBelowRoot(&T::FixedUpdate), Message::FixedUpdate);
  note(detail::DeclaredBelowRoot(&T::Update), Message::Update);
  note(detail::DeclaredBelowRoot(&T::LateUpdate), Message::LateUpdate);
  note(detail::DeclaredBelowRoot(&T::OnGui), Message::OnGui);
  note(detail::DeclaredBelowRoot(&T::OnTriggerEnter), Message::OnTriggerEnter);
  note(detail::DeclaredBelowRoot(&T::OnTriggerExit), Message::OnTriggerExit);
  note(detail::DeclaredBelowRoot(&T::OnCollisionEnter), Message::OnCollisionEnter);
  note(detail::DeclaredBelowRoot(&T::OnControllerColliderHit), Message::OnControllerColliderHit);
  note(detail::DeclaredBelowRoot(&T::OnWillRenderObject), Message::OnWillRenderObject);
  return m;
}

}  // namespace engine
