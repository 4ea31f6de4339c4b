#pragma once
// ScriptComponent: the base of the game's components. The engine calls its messages in the
// order of the frame; each call is guarded, so an exception skips only the rest of that call.
#include <string>
#include <string_view>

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
  void StopCoroutine(CoroutineHandle handle);
  void StopAllCoroutines();

  // Calls a registered operation by name after `delay` seconds (and then every `rate` seconds).
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

  static void print(std::string_view message);

 protected:
  void OnComponentAwake() override;
  void OnComponentEnable() override;
  void OnComponentDisable() override;
  void OnComponentDestroy() override;

 private:
  friend class Engine;
  bool started_ = false;
  size_t scriptIndex_ = 0;  // slot in the engine's script list
};

}  // namespace engine
