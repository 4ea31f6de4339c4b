#pragma once
// Component: a part of a game object. Behaviour: a component that can be switched on and off.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"

namespace engine {

class GameObject;
class Transform;

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

class Component : public Object {
 public:
  static const TypeDesc& StaticType();
  virtual const TypeDesc& type() const;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

  void SendMessage(std::string_view method, const Value& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
  void BroadcastMessage(std::string_view method, const Value& arg = {},
                        SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

  // Live, active and (for behaviours) enabled: the state in which a component takes part.
  bool isActiveAndEnabled() const;

 protected:
  // Engine-side lifecycle, in the order the frame gives. Scripts turn these into messages.
  virtual void OnComponentAwake() {}
  virtual void OnComponentEnable() {}
  virtual void OnComponentDisable() {}
  virtual void OnComponentDestroy() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class Behaviour;
  void SetLive(bool live);  // enable or disable from the engine's side, once per change

  GameObject* gameObject_ = nullptr;
  const TypeDesc* type_ = nullptr;  // cached type(), for GetComponent without a virtual call
  bool awoken_ = false;
  bool live_ = false;  // OnComponentEnable seen without a matching disable
};

class Behaviour : public Component {
  ENGINE_TYPE(Behaviour, Component)
 public:
  static void Describe(TypeInfo<Behaviour>& t);
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);

 private:
  friend class Component;
  friend class Engine;
  bool enabled_ = true;
};

}  // namespace engine

// GameObject needs Component complete; it also defines Component's templates.
#include "engine/core/game_object.h"
