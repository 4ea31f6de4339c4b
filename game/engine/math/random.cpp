#include "engine/math/random.h"

#include <cmath>

namespace engine {

namespace {

// Draws made with no engine current (static initialisation, tools without a scene) come from
// here; constant-initialised, so even the earliest see seed 1.
constinit RandomStream unbound;

uint32_t Step(RandomStream& s) {
  uint64_t old = s.state;
  s.state = RandomStream::Advance(old);
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// Uniform in [-1, 1] on a grid fine enough for any float use.
float Signed(RandomStream& s) { return static_cast<float>(Step(s) / 4294967295.0 * 2.0 - 1.0); }

}  // namespace

constinit RandomStream* Random::stream_ = &unbound;

void Random::Bind(RandomStream* stream) { stream_ = stream ? stream : &unbound; }

void Random::InitState(uint32_t seed) {
  stream_->seed = seed;
  stream_->state = RandomStream::Seeded(seed);
}
uint32_t Random::seed() { return stream_->seed; }
uint64_t Random::state() { return stream_->state; }
void Random::setState(uint64_t state) { stream_->state = state; }
uint32_t Random::NextUInt() { return Step(*stream_); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint32_t bound = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  // Reject the low values that would make the modulo favour small results.
  uint32_t threshold = (0u - bound) % bound;
  uint32_t r;
  do {
    r = Step(*stream_);
  } while (r < threshold);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % bound));
}

float Random::value() { return static_cast<float>(Step(*stream_) / 4294967295.0); }

float Random::Range(float min, float max) {
  float v = min + (max - min) * value();
  float lo = min < max ? min : max;
  float hi = min < max ? max : min;
  return v < lo ? lo : (v > hi ? hi : v);
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 p(Signed(*stream_), Signed(*stream_), Signed(*stream_));
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 p(Signed(*stream_), Signed(*stream_));
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    Vector3 p(Signed(*stream_), Signed(*stream_), Signed(*stream_));
    float sq = p.sqrMagnitude();
    // Too close to the centre the direction is poorly resolved.
    if (sq <= 1.0f && sq > 1e-4f) return p / std::sqrt(sq);
  }
}

Quaternion Random::rotation() {
  // A direction uniform over the 4D sphere is a rotation uniform over all rotations.
  for (;;) {
    Quaternion q(Signed(*stream_), Signed(*stream_), Signed(*stream_), Signed(*stream_));
    float sq = Quaternion::Dot(q, q);
    if (sq <= 1.0f && sq > 1e-4f) {
      float k = 1.0f / std::sqrt(sq);
      return {q.x * k, q.y * k, q.z * k, q.w * k};
    }
  }
}

}  // namespace engine
