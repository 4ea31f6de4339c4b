/*
 * Keeps debug lines per engine context, each with the game time at which it ends. DrawRay and
 * RecordCast go through DrawLine, which drops everything while drawing is off; Expire removes
 * lines whose time has come, and switching off empties the list.
 */
#include "engine/core/debug.h"

#include <algorithm>

#include "engine/core/engine_context.h"
#include "engine/core/time.h"

namespace engine {

namespace {
struct DebugDrawing {
  bool enabled = false;
  std::vector<Debug::Line> lines;
};
}  // namespace

bool Debug::enabled() { return EngineContext::Peek<DebugDrawing>().enabled; }
const std::vector<Debug::Line>& Debug::lines() { return EngineContext::Peek<DebugDrawing>().lines; }
void Debug::Clear() {
  if (EngineContext::current()) EngineContext::Current<DebugDrawing>().lines.clear();
}

void Debug::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration) {
  if (!enabled()) return;
  // A negative duration counts as 0. Drawn at time 10 with duration 0.5, a line gets until = 10.5
  // and goes at the first Expire given 10.5 or later; with duration 0, Expire(10) already drops
  // it.
  EngineContext::Current<DebugDrawing>().lines.push_back({start, end, color, Time::timeAsDouble() + std::max(0.0f, duration)});
}

void Debug::DrawRay(const Vector3& start, const Vector3& direction, const Color& color, float duration) {
  DrawLine(start, start + direction, color, duration);
}

void Debug::SetEnabled(bool on) {
  if (!EngineContext::current() && !on) return;  // no engine: nothing is drawn anyway
  DebugDrawing& d = EngineContext::Current<DebugDrawing>();
  d.enabled = on;
  if (!on) d.lines.clear();
}

void Debug::RecordCast(const Vector3& origin, const Vector3& end, bool hit) {
  if (!enabled()) return;
  static constexpr Color kMiss{0.55f, 0.55f, 0.6f, 1};
  static constexpr Color kHit{1, 0.2f, 0.2f, 1};
  DrawLine(origin, end, hit ? kHit : kMiss);
  if (hit) {  // a small cross where it hit
    constexpr float s = 0.1f;
    // Three strokes centred on the hit point, one along each axis, each 0.2 long.
    DrawLine(end - Vector3(s, 0, 0), end + Vector3(s, 0, 0), kHit);
    DrawLine(end - Vector3(0, s, 0), end + Vector3(0, s, 0), kHit);
    DrawLine(end - Vector3(0, 0, s), end + Vector3(0, 0, s), kHit);
  }
}

void Debug::Expire(double now) {
  if (!enabled()) return;  // nothing was kept
  std::erase_if(EngineContext::Current<DebugDrawing>().lines, [now](const Line& l) { return l.until <= now; });
}

}  // namespace engine
