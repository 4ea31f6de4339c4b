#pragma once
// The engine's log: every line goes to stderr and to the lines of the current frame, which the
// trace shows. Game diagnostics use ScriptComponent::print, which lands here.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Write(LogLevel level, std::string_view message);
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }

  // Lines written since the last call; the runner hands them to the trace once per frame.
  static std::vector<std::string> TakeFrameLines();
  // Stderr echo can be silenced (benchmarks, tests that log on purpose).
  static void SetEcho(bool echo);
  // Lines below this level stay off stderr (a player's window needs no diagnostics); the
  // frame's lines, and so the trace, keep every line.
  static void SetEchoLevel(LogLevel lowest);
  static int errorCount();
};

}  // namespace engine
