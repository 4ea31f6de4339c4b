#pragma once
// Debug: the scripts' log lines, through the engine's log (stderr and the trace), with a context
// object's name added so that a line can be traced to its object; and lines drawn over the
// picture while debug drawing is on (F2, --debug-draw). Components draw their own with DrawLine
// and DrawRay; the debug draw module adds the outlines of colliders, triggers and controller
// capsules, the rays and line casts made this frame, camera frusta and light directions. Off,
// every drawing call returns at once and nothing is kept. Each engine has its own.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

class Debug {
 public:
  static void Log(std::string_view message, const Object* context = nullptr) {
    engine::Log::Info(WithContext(message, context));
  }
  static void LogWarning(std::string_view message, const Object* context = nullptr) {
    engine::Log::Warning(WithContext(message, context));
  }
  static void LogError(std::string_view message, const Object* context = nullptr) {
    engine::Log::Error(WithContext(message, context));
  }

  // A line from `start` to `end`, shown this frame or for `duration` seconds of game time.
  static void DrawLine(const Vector3& start, const Vector3& end, const Color& color = Color::white(),
                       float duration = 0);
  // A line from `start` along `direction`, as long as `direction` is.
  static void DrawRay(const Vector3& start, const Vector3& direction, const Color& color = Color::white(),
                      float duration = 0);

  static bool enabled();
  static void SetEnabled(bool on);

  // A ray or line cast of the physics, recorded for drawing while debug drawing is on: from
  // `origin` to `end`, which is the first hit when `hit`.
  static void RecordCast(const Vector3& origin, const Vector3& end, bool hit);

  struct Line {
    Vector3 a, b;
    Color color;
    double until;  // game time after which it goes; lines of one frame hold the frame's time
  };
  static const std::vector<Line>& lines();
  // Drops the lines whose time has passed (at the end of each frame).
  static void Expire(double now);
  static void Clear();

 private:
  static std::string WithContext(std::string_view message, const Object* context) {
    std::string line(message);
    if (context) line += " (" + context->name + ")";
    return line;
  }
};

}  // namespace engine
