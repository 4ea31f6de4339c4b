#pragma once
// ParticleSystem: sprites emitted at a rate and in bursts from the object's position, along its
// up axis within a cone, that live, move, fade and grow; drawn facing the camera.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine_context.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/renderer_component.h"

namespace engine {

class ParticleSystem : public Renderer {
  ENGINE_TYPE(ParticleSystem, Renderer)
 public:
  static void Describe(TypeInfo<ParticleSystem>& t);

  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  float emissionRate = 10;            // per second
  std::vector<Vector2> bursts;        // (time in the cycle, count)
  float startLifetime = 2;
  float startSpeed = 3;
  float startSize = 0.3f;
  float endSize = 0.3f;
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};
  float gravityModifier = 0;
  float coneAngle = 25;               // degrees from the up axis; 180 emits all around
  int maxParticles = 1000;
  // Its material is the renderer's first (none: the default particle look).
  std::shared_ptr<Material> particleMaterial() const {
    return sharedMaterials_.empty() ? nullptr : sharedMaterials_[0];
  }
  void setParticleMaterial(std::shared_ptr<Material> m) { setSharedMaterial(std::move(m)); }

  struct Particle {
    Vector3 position, velocity;
    float age, lifetime;
  };

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  void Clear(bool withChildren = true);
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }

  // The world box around the particles and their sprites (empty at the object without any).
  Bounds bounds() override;

  // Advances by dt: ages, moves and removes particles, emits what is due.
  void Simulate(float dt);
  static const std::vector<ParticleSystem*>& all() { return EngineContext::Peek<ComponentList<ParticleSystem>>().items; }

 protected:
  void OnComponentAwake() override;
  void OnComponentEnable() override;
  void OnComponentDisable() override;

 private:
  float Random01();
  std::vector<Particle> particles_;
  bool playing_ = false;
  float time_ = 0;
  float emitDebt_ = 0;
  uint32_t rng_ = 0x9E3779B9u;
};

}  // namespace engine
