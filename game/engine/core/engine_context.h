#pragma once
// EngineContext: everything one engine's subsystems keep between calls. Each engine owns one and makes
// it current while it loads, steps or renders; the static facades (Time, Screen, Input, GUI,
// Camera::current, the render lists, the asset registry, ...) read and write the current context,
// so two engines in one process never see each other's state.
//
// A subsystem keeps its state as a struct of its own, made in a context on first use and
// destroyed with it (newest first), so this header knows nothing of the layers above it. The
// frame clock and the transform change count are read on every component's frame and every
// physics step, so they are plain members.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/class_values.h"
#include "engine/math/random.h"

namespace engine {

struct FrameClock {
  float deltaTime = 1.0f / 60.0f;
  float fixedDeltaTime = 0.02f;
  double time = 0;
  double fixedTime = 0;
  double levelLoadTime = 0;
  int frameCount = 0;
  bool inFixedStep = false;
  uint64_t fixedStepCount = 0;
};

// The current engine's enabled components of one kind (its renderers, terrains, lights, ...).
template <class T>
struct ComponentList {
  std::vector<T*> items;
  uint64_t removals = 0;  // counts items leaving, so a walk can tell that none did
};

class EngineContext {
 public:
  ~EngineContext();
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  // The context of the engine being run, or null when there is none.
  static EngineContext* current() { return current_; }
  // Makes this the context the facades reach (the engine does it as it loads, steps and renders),
  // with its own class-wide values in place.
  void MakeCurrent() {
    if (current_ != this) Switch();
  }
  bool isCurrent() const { return current_ == this; }

  FrameClock clock;
  uint64_t transformChanges = 0;  // world-pose changes of every transform of this engine
  RandomStream random;            // the engine's one random stream
  int nextInstanceId = 1;

  // This context's state of a subsystem, made on first use.
  template <class T>
  T& state() {
    const size_t id = SlotId<T>();
    if (id < slots_.size() && slots_[id]) [[likely]]
      return static_cast<Slot<T>*>(slots_[id].get())->value;
    return Make<T>(id);
  }
  // The current context's state of a subsystem; throws std::logic_error when no engine is current.
  template <class T>
  static T& Current() {
    if (!current_) [[unlikely]]
      NoContext();
    return current_->state<T>();
  }
  // For reading only: with no engine current, a default-made T.
  template <class T>
  static const T& Peek() {
    if (!current_) [[unlikely]] {
      static const T idle{};
      return idle;
    }
    return current_->state<T>();
  }

 protected:
  EngineContext();  // made as part of an engine

 private:
  struct SlotBase {
    virtual ~SlotBase() = default;
  };
  template <class T>
  struct Slot final : SlotBase {
    T value{};
  };

  static size_t NewSlotId();
  // One id per state type for the whole program, handed out on the type's first use.
  template <class T>
  static size_t SlotId() {
    static const size_t id = NewSlotId();
    return id;
  }
  template <class T>
  T& Make(size_t id) {
    if (id >= slots_.size()) slots_.resize(id + 1);
    auto slot = std::make_unique<Slot<T>>();
    T& value = slot->value;
    slots_[id] = std::move(slot);
    made_.push_back(id);
    return value;
  }
  [[noreturn]] static void NoContext();
  void Switch();

 protected:
  EngineContext* restore_ = nullptr;  // made current again once this context is gone
  ClassValues classValues_;            // this engine's class-wide values while another is current
 private:

  // The one process-wide pointer of the engine: which context the facades reach.
  static EngineContext* current_;
  std::vector<std::unique_ptr<SlotBase>> slots_;  // by slot id
  std::vector<size_t> made_;                      // slot ids in the order they were made
};

}  // namespace engine
