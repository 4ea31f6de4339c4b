#pragma once
// GameObject: a named, tagged object in the scene with a Transform and a list of components.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

namespace engine {

class Transform;

class GameObject final : public Object {
 public:
  // Created objects belong to the running engine's scene and start active.
  static GameObject* Create(std::string name = "GameObject");
  // An object made with components, added in the order given, by registered type name; a name
  // that is not a component type is logged and skipped.
  static GameObject* Create(std::string name, std::initializer_list<std::string_view> components);
  template <class... Ts>
  static GameObject* Create(std::string name) {
    GameObject* go = Create(std::move(name));
    (go->AddComponent<Ts>(), ...);
    return go;
  }
  // An active object by name, or null. A name with '/' is a path from a root object.
  static GameObject* Find(std::string_view name);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  static GameObject* FindWithTag(std::string_view tag);

  ~GameObject() override;

  std::string tag = "Untagged";
  int layer = 0;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // The game's older name for the same property.
  bool active() const { return activeInHierarchy_; }
  void setActive(bool a) { SetActive(a); }

  Transform* transform() const { return transform_; }
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(T::StaticType()));
  }
  Component* AddComponent(const TypeDesc& type);
  Component* AddComponent(std::string_view typeName);  // null, with a log line, if unknown

  template <class T>
  T* GetComponent() const {
    const TypeDesc& want = T::StaticType();
    // Scripts ask the same object for the same type frame after frame: remember the last answer.
    if (lookupType_ == &want) return static_cast<T*>(lookupFound_);
    for (Component* c : components_)
      if (IsA(c, want)) return static_cast<T*>(Remember(&want, c));
    return static_cast<T*>(Remember(&want, nullptr));
  }
  Component* GetComponent(const TypeDesc& type) const;
  Component* GetComponent(std::string_view typeName) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (IsA(c, T::StaticType())) out.push_back(static_cast<T*>(c));
    return out;
  }
  template <class T>
  T* GetComponentInChildren() const {
    return static_cast<T*>(GetComponentInChildren(T::StaticType()));
  }
  Component* GetComponentInChildren(const TypeDesc& type) const;
  // This object's and its descendants' components of the type, depth first in child order;
  // inactive objects are left out unless asked for.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(T::StaticType(), includeInactive, [&out](Component* c) { out.push_back(static_cast<T*>(c)); });
    return out;
  }
  std::vector<Component*> GetComponentsInChildren(const TypeDesc& type, bool includeInactive = false) const;
  // The first component of the type on this object or up its parents (active ones only).
  template <class T>
  T* GetComponentInParent() const {
    return static_cast<T*>(GetComponentInParent(T::StaticType()));
  }
  Component* GetComponentInParent(const TypeDesc& type) const;
  // This object's components of the type, then its parent's, up to the root.
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : GetComponentsInParent(T::StaticType(), includeInactive)) out.push_back(static_cast<T*>(c));
    return out;
  }
  std::vector<Component*> GetComponentsInParent(const TypeDesc& type, bool includeInactive = false) const;
  const std::vector<Component*>& components() const { return components_; }
  // Changes whenever a component is added or removed, so caches of the list can tell.
  uint32_t componentsVersion() const { return componentsVersion_; }

  void SendMessage(std::string_view method, const Value& arg, SendMessageOptions options);
  void SendMessage(std::string_view method);
  void BroadcastMessage(std::string_view method, const Value& arg, SendMessageOptions options);
  void SendMessageUpwards(std::string_view method, const Value& arg, SendMessageOptions options);

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  friend class Behaviour;
  explicit GameObject(std::string name);
  static bool IsA(const Component* c, const TypeDesc& type) { return c->type_->IsA(type); }
  void CollectInChildren(const TypeDesc& type, bool includeInactive,
                         const std::function<void(Component*)>& out) const;
  static int DeliverMessage(const Ref<GameObject>& go, std::string_view method, const Value& arg);
  void UpdateActiveInHierarchy(bool parentActive);

  Component* Remember(const TypeDesc* type, Component* found) const {
    lookupType_ = type;
    lookupFound_ = found;
    return found;
  }
  // Called whenever the component list changes.
  void ForgetLookup() {
    lookupType_ = nullptr;
    ++componentsVersion_;
  }

  std::vector<Component*> components_;  // owned; the first is the Transform
  mutable const TypeDesc* lookupType_ = nullptr;
  mutable Component* lookupFound_ = nullptr;
  uint32_t componentsVersion_ = 0;
  Transform* transform_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object enters the scene
  bool destroyed_ = false;
  size_t objectIndex_ = 0;  // slot in the engine's object list
  bool inScene_ = false;
  bool dontDestroyOnLoad_ = false;
  double destroyAt_ = -1;  // a pending delayed Destroy; negative when none
};

std::vector<Component*> FindComponentsOfType(const TypeDesc& type);

// Calls fn(Component*) for each component of `go` that `want` accepts, in component order. Every
// walk that runs handlers goes through this (or ForEachScript): it walks checked handles to a copy
// of the list, so a handler may destroy or add components, or destroy the object; destroyed
// components are skipped and added ones wait for the next walk.
template <class Want, class F>
void ForEachComponent(GameObject* go, Want&& want, F&& fn) {
  if (!go) return;
  std::vector<Ref<Component>> list;
  list.reserve(go->components().size());
  for (Component* c : go->components())
    if (want(c)) list.emplace_back(c);
  for (const Ref<Component>& r : list)
    if (Component* c = r.get()) fn(c);
}
template <class F>
void ForEachComponent(GameObject* go, F&& fn) {
  ForEachComponent(go, [](const Component*) { return true; }, std::forward<F>(fn));
}

template <class T>
std::vector<T*> Object::FindObjectsOfType() {
  std::vector<T*> out;
  for (Component* c : FindComponentsOfType(T::StaticType())) out.push_back(static_cast<T*>(c));
  return out;
}
template <class T>
T* Object::FindObjectOfType() {
  auto all = FindComponentsOfType(T::StaticType());
  return all.empty() ? nullptr : static_cast<T*>(all.front());
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren() const {
  return gameObject_->GetComponentInChildren<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
  return gameObject_->GetComponentsInParent<T>(includeInactive);
}

}  // namespace engine
