#include "engine/math/random.h"

#include <cmath>

namespace engine {

namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ull;
// Fixed odd increment: one stream, selected by the seed alone.
constexpr uint64_t kIncrement = 1442695040888963407ull;

constexpr uint64_t Advance(uint64_t state) { return state * kMultiplier + kIncrement; }

constexpr uint64_t SeededState(uint32_t seed) { return Advance(Advance(0) + seed); }

// Constant-initialized, so draws made during other files' static initialization see seed 1 too.
uint64_t state_ = SeededState(1);
uint32_t seed_ = 1;

uint32_t Step() {
  uint64_t old = state_;
  state_ = Advance(old);
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// Uniform in [-1, 1] on a grid fine enough for any float use.
float Signed() { return static_cast<float>(Step() / 4294967295.0 * 2.0 - 1.0); }

}  // namespace

void Random::InitState(uint32_t seed) {
  seed_ = seed;
  state_ = SeededState(seed);
}
uint32_t Random::seed() { return seed_; }
uint64_t Random::state() { return state_; }
void Random::setState(uint64_t state) { state_ = state; }
uint32_t Random::NextUInt() { return Step(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint32_t bound = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  // Reject the low values that would make the modulo favour small results.
  uint32_t threshold = (0u - bound) % bound;
  uint32_t r;
  do {
    r = Step();
  } while (r < threshold);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % bound));
}

float Random::value() { return static_cast<float>(Step() / 4294967295.0); }

float Random::Range(float min, float max) {
  float v = min + (max - min) * value();
  float lo = min < max ? min : max;
  float hi = min < max ? max : min;
  return v < lo ? lo : (v > hi ? hi : v);
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 p(Signed(), Signed(), Signed());
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 p(Signed(), Signed());
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    Vector3 p(Signed(), Signed(), Signed());
    float sq = p.sqrMagnitude();
    // Too close to the centre the direction is poorly resolved.
    if (sq <= 1.0f && sq > 1e-4f) return p / std::sqrt(sq);
  }
}

Quaternion Random::rotation() {
  // A direction uniform over the 4D sphere is a rotation uniform over all rotations.
  for (;;) {
    Quaternion q(Signed(), Signed(), Signed(), Signed());
    float sq = Quaternion::Dot(q, q);
    if (sq <= 1.0f && sq > 1e-4f) {
      float k = 1.0f / std::sqrt(sq);
      return {q.x * k, q.y * k, q.z * k, q.w * k};
    }
  }
}

}  // namespace engine
