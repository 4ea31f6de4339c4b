#pragma once
// PhysicsWorld: the engine module that owns the simulation. One per Engine, made the first time
// a physics component becomes live; the engine destroys it after its last object.
#include <memory>

#include "engine/core/engine.h"

namespace engine {

class PhysicsWorld final : public EngineModule {
 public:
  struct Impl;

  // The running engine's world, made on first use; null without a running engine.
  static PhysicsWorld* Get();
  // The running engine's world if it has one.
  static PhysicsWorld* Find();

  PhysicsWorld();
  ~PhysicsWorld() override;

  void FixedStep() override;
  // Brings the simulation up to date with transforms and components (queries call this).
  void Sync();

  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
