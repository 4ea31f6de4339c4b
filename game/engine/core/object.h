#pragma once
// Object: the root of everything the engine owns by identity (game objects and components).
// Ref<T>: a weak handle to an Object that reads as null once the object is destroyed.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

enum class HideFlags : uint32_t { None = 0, HideInHierarchy = 1, DontSave = 4, HideAndDontSave = 13 };

class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object;
class Component;
class GameObject;
struct Quaternion;
struct Vector3;

namespace detail {
// Shared between an object and the handles that point at it; outlives the object while handles
// remain, so a handle can tell that its target is gone. Single-threaded by design: no atomics.
struct Anchor {
  Object* target;
  uint32_t refs;
};
[[noreturn]] void ThrowMissing(const char* field, const char* type);
}  // namespace detail

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  std::string name;
  HideFlags hideFlags = HideFlags::None;
  int GetInstanceID() const { return instanceId_; }

  detail::Anchor* anchor();

  // Destruction happens at the end of the first frame whose time reaches the delay; until then
  // the object stays fully usable. Destroying a component removes only that component.
  static void Destroy(Object* o, float delay = 0);
  static void DestroyImmediate(Object* o);
  static void DontDestroyOnLoad(Object* o);
  // A deep copy of the object's tree, named "<name>(Clone)" at the root, with every component and
  // its described field values; references into the copied tree point at the copies, others are
  // kept. The copy stands at the scene root where the original stands (or where told), and its
  // Awake and OnEnable run, in tree order, once all of it exists.
  static GameObject* Instantiate(const GameObject* original);
  static GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation);
  // Copies the component's whole object and returns the copy's counterpart of the component.
  static Component* Instantiate(const Component* original);
  template <class T>
    requires std::is_base_of_v<Component, T>
  static T* Instantiate(const T* original) {
    return static_cast<T*>(Instantiate(static_cast<const Component*>(original)));
  }
  // Live components of active objects, in creation order.
  template <class T>
  static std::vector<T*> FindObjectsOfType();
  template <class T>
  static T* FindObjectOfType();

 private:
  int instanceId_;
  detail::Anchor* anchor_ = nullptr;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Attach(target); }
  Ref(const Ref& other) : field_(other.field_) { Attach(other.anchor_); }
  Ref(Ref&& other) noexcept : anchor_(other.anchor_), field_(other.field_) { other.anchor_ = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) { Attach(other.get()); }
  // Assignment keeps this handle's field name: it names the field, not the value.
  Ref& operator=(const Ref& other) {
    if (this != &other) { detail::Anchor* a = other.anchor_; Retain(a); Release(); anchor_ = a; }
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) { Release(); anchor_ = other.anchor_; other.anchor_ = nullptr; }
    return *this;
  }
  Ref& operator=(T* target) { Ref tmp(target); return *this = tmp; }
  Ref& operator=(std::nullptr_t) { Release(); anchor_ = nullptr; return *this; }
  ~Ref() { Release(); }

  T* get() const { return anchor_ && anchor_->target ? static_cast<T*>(anchor_->target) : nullptr; }
  T& operator*() const { return *checked(); }
  T* operator->() const { return checked(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  void setFieldName(const char* field) { field_ = field; }
  const char* fieldName() const { return field_; }

 private:
  T* checked() const {
    T* t = get();
    if (!t) detail::ThrowMissing(field_, nullptr);
    return t;
  }
  void Attach(T* target) { Attach(target ? static_cast<Object*>(target)->anchor() : nullptr); }
  void Attach(detail::Anchor* a) { Retain(a); anchor_ = a; }
  static void Retain(detail::Anchor* a) { if (a) ++a->refs; }
  void Release() {
    if (anchor_ && --anchor_->refs == 0) delete anchor_;
    anchor_ = nullptr;
  }

  detail::Anchor* anchor_ = nullptr;
  const char* field_ = nullptr;
};

}  // namespace engine
