#include "engine/core/debug.h"

#include <algorithm>

#include "engine/core/time.h"

namespace engine {

void Debug::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration) {
  if (!enabled_) return;
  lines_.push_back({start, end, color, Time::timeAsDouble() + std::max(0.0f, duration)});
}

void Debug::DrawRay(const Vector3& start, const Vector3& direction, const Color& color, float duration) {
  DrawLine(start, start + direction, color, duration);
}

void Debug::SetEnabled(bool on) {
  enabled_ = on;
  if (!on) lines_.clear();
}

void Debug::RecordCast(const Vector3& origin, const Vector3& end, bool hit) {
  if (!enabled_) return;
  static constexpr Color kMiss{0.55f, 0.55f, 0.6f, 1};
  static constexpr Color kHit{1, 0.2f, 0.2f, 1};
  DrawLine(origin, end, hit ? kHit : kMiss);
  if (hit) {  // a small cross where it hit
    constexpr float s = 0.1f;
    DrawLine(end - Vector3(s, 0, 0), end + Vector3(s, 0, 0), kHit);
    DrawLine(end - Vector3(0, s, 0), end + Vector3(0, s, 0), kHit);
    DrawLine(end - Vector3(0, 0, s), end + Vector3(0, 0, s), kHit);
  }
}

void Debug::Expire(double now) {
  std::erase_if(lines_, [now](const Line& l) { return l.until <= now; });
}

}  // namespace engine
