#include "engine/core/log.h"

#include <cstdio>

#include "engine/core/engine_context.h"

namespace engine {
namespace {
// Where the process's stderr echo goes is the process's own choice, shared by its engines.
bool echo = true;
LogLevel echoLevel = LogLevel::Info;

// Each engine's lines of the frame and its count of errors.
struct Lines {
  std::vector<std::string> frame;
  int errors = 0;
};
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  std::string line;
  switch (level) {
    case LogLevel::Info: break;
    case LogLevel::Warning: line = "warning: "; break;
    case LogLevel::Error: line = "error: "; break;
  }
  line.append(message);
  if (echo && level >= echoLevel) std::fprintf(stderr, "%s\n", line.c_str());
  // With no engine there is no frame to show the line in: stderr has it.
  if (EngineContext* c = EngineContext::current()) {
    Lines& l = c->state<Lines>();
    if (level == LogLevel::Error) ++l.errors;
    l.frame.push_back(std::move(line));
  }
}

std::vector<std::string> Log::TakeFrameLines() {
  std::vector<std::string> lines;
  if (EngineContext* c = EngineContext::current()) lines.swap(c->state<Lines>().frame);
  return lines;
}

void Log::SetEcho(bool on) { echo = on; }
void Log::SetEchoLevel(LogLevel lowest) { echoLevel = lowest; }
int Log::errorCount() { return EngineContext::Peek<Lines>().errors; }

}  // namespace engine
