/*
 * Runs particle emitters on the CPU. Simulate() moves the live particles, drops the expired ones,
 * then turns the rate and the bursts into calls of Emit(), which places new particles in world
 * space. Play() and Stop() switch only the emission, so particles already out live on after a
 * stop.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"

namespace engine {

ENGINE_REGISTER_TYPE(ParticleSystem)

void ParticleSystem::Describe(TypeInfo<ParticleSystem>& t) {
  t.summary("Sprites emitted at a rate and in bursts from the object's position, along its up axis within a cone, that live, move, fade and grow");
  t.field("duration", &ParticleSystem::duration).doc("seconds of one emission cycle")
      .field("loop", &ParticleSystem::loop).doc("the cycle starts again when it ends")
      .field("playOnAwake", &ParticleSystem::playOnAwake).doc("emission starts with the object")
      .field("emissionRate", &ParticleSystem::emissionRate).doc("per second")
      .field("bursts", &ParticleSystem::bursts).doc("(time in the cycle, count)")
      .field("startLifetime", &ParticleSystem::startLifetime).doc("seconds each particle lives")
      .field("startSpeed", &ParticleSystem::startSpeed).doc("units per second at emission")
      .field("startSize", &ParticleSystem::startSize).doc("units across at emission")
      .field("endSize", &ParticleSystem::endSize).doc("units across at the end of its life")
      .field("startColor", &ParticleSystem::startColor).doc("colour at emission")
      .field("endColor", &ParticleSystem::endColor).doc("colour at the end of its life")
      .field("gravityModifier", &ParticleSystem::gravityModifier).doc("share of the world's gravity it falls with")
      .field("coneAngle", &ParticleSystem::coneAngle).doc("degrees from the up axis; 180 emits all around")
      .field("maxParticles", &ParticleSystem::maxParticles).doc("most alive at once; more are not emitted")
      .property("material", &ParticleSystem::particleMaterial, &ParticleSystem::setParticleMaterial)
      .doc("null: the default particle look");
}

void ParticleSystem::OnComponentAwake() {
  // Each system draws its own numbers, so particles never shift the game's random sequence.
  rng_ ^= static_cast<uint32_t>(GetInstanceID()) * 2654435761u;
  if (playOnAwake) Play(false);
}
void ParticleSystem::OnComponentEnable() { EngineContext::Current<ComponentList<ParticleSystem>>().items.push_back(this); }
void ParticleSystem::OnComponentDisable() { std::erase(EngineContext::Current<ComponentList<ParticleSystem>>().items, this); }

float ParticleSystem::Random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits over 2^24 fit a float exactly, so the result is at least 0 and stays below 1.
  return (rng_ >> 8) * (1.0f / 16777216.0f);
}

template <class F>
static void ForTree(ParticleSystem* root, bool withChildren, F&& f) {
  if (!withChildren) {
    f(root);
    return;
  }
  for (ParticleSystem* p : root->gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(p);
}

void ParticleSystem::Play(bool withChildren) {
  ForTree(this, withChildren, [](ParticleSystem* p) {
    // Only a stopped system is rewound; Play() on a running one leaves its cycle and its owed
    // fraction alone.
    if (!p->playing_) {
      p->time_ = 0;
      p->emitDebt_ = 0;
    }
    p->playing_ = true;
  });
}
void ParticleSystem::Stop(bool withChildren) {
  ForTree(this, withChildren, [](ParticleSystem* p) { p->playing_ = false; });
}
void ParticleSystem::Clear(bool withChildren) {
  ForTree(this, withChildren, [](ParticleSystem* p) { p->particles_.clear(); });
}

// Works whether or not the system plays. What does not fit under maxParticles is dropped, and a
// count of zero or less emits nothing.
void ParticleSystem::Emit(int count) {
  Transform* t = transform();
  const Vector3 origin = t->position();
  const Quaternion rot = t->rotation();
  const float cone = std::clamp(coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // Uniform over the spherical cap around +y.
    float cosMax = std::cos(cone);
    // Equal steps of height cut equal areas from a sphere, so a height drawn evenly gives an even
    // spread. At 25 degrees cz runs from 1 down to about 0.906; at 180 it reaches towards -1.
    float cz = 1 - Random01() * (1 - cosMax);
    float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    float phi = Random01() * 2 * Mathf::PI;
    Vector3 dir(sz * std::cos(phi), cz, sz * std::sin(phi));
    particles_.push_back({origin, rot * dir * startSpeed, 0, startLifetime});
  }
}

Bounds ParticleSystem::bounds() {
  if (particles_.empty()) return Bounds(transform()->position(), Vector3::zero());
  Bounds b(particles_[0].position, Vector3::zero());
  for (const Particle& p : particles_) b.Encapsulate(p.position);
  // A sprite's size lies between the two ends of its life, so the larger covers both; fabs allows
  // for negative sizes.
  const float sprite = std::max(std::fabs(startSize), std::fabs(endSize));
  b.Expand(sprite);
  return b;
}

void ParticleSystem::Simulate(float dt) {
  const Vector3 gravity(0, -9.81f * gravityModifier, 0);
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity changes before position: from rest, with gravityModifier 1 and dt 0.1, the first
    // step gives -0.981 and moves -0.0981.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Expired particles go before the emission below, which frees their room under maxParticles. New
  // ones first move in the next step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  float before = time_;
  time_ += dt;
  emitDebt_ += emissionRate * dt;
  // Whole particles are emitted and the fraction is carried over: at rate 10 and dt 0.016 each
  // step adds 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
  int n = static_cast<int>(emitDebt_);
  emitDebt_ -= static_cast<float>(n);
  Emit(n);
  // The window includes its start but not its end, so a burst on the border of two steps fires
  // once, and one at 0 fires in the first step.
  for (const Vector2& b : bursts)
    if (b.x >= before && b.x < time_) Emit(static_cast<int>(b.y));
  if (time_ >= duration) {
    if (loop) {
      // The cycle restarts; bursts at its start fire in the same step.
      time_ -= duration;
      // With duration 5, a step from 4.99 to 5.006 wraps to 0.006 and fires a burst at 0 here; the
      // next window starts at 0.006, so it does not fire again.
      for (const Vector2& b : bursts)
        if (b.x < time_) Emit(static_cast<int>(b.y));
    } else {
      playing_ = false;
    }
  }
}

}  // namespace engine
