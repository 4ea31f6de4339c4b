/*
 * Builds each line with its level prefix, echoes it to stderr if allowed, and stores it in a
 * shared list until TakeFrameLines empties it. The error count rises whatever the echo settings
 * are.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {
std::vector<std::string> frameLines;
bool echo = true;
LogLevel echoLevel = LogLevel::Info;
int errors = 0;
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  std::string line;
  switch (level) {
    case LogLevel::Info: break;
    case LogLevel::Warning: line = "warning: "; break;
    case LogLevel::Error: line = "error: "; ++errors; break;
  }
  line.append(message);
  if (echo && level >= echoLevel) std::fprintf(stderr, "%s\n", line.c_str());
  // The line is moved away here, so the echo has to come first.
  frameLines.push_back(std::move(line));
}

std::vector<std::string> Log::TakeFrameLines() {
  std::vector<std::string> lines;
  lines.swap(frameLines);
  return lines;
}

void Log::SetEcho(bool on) { echo = on; }
void Log::SetEchoLevel(LogLevel lowest) { echoLevel = lowest; }
int Log::errorCount() { return errors; }

}  // namespace engine
