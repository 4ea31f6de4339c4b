#pragma once
// Debug: the scripts' log lines, through the engine's log (stderr and the trace). A context
// object's name is added so that a line can be traced to its object.
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/object.h"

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

 private:
  static std::string WithContext(std::string_view message, const Object* context) {
    std::string line(message);
    if (context) line += " (" + context->name + ")";
    return line;
  }
};

}  // namespace engine
