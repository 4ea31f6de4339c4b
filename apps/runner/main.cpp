/*
 * Registers the game's types, parses the command line, then reports a bad argument, lists types,
 * prints the help or starts the run.
 */
#include <cstdio>
#include <string>

#include "game.h"
#include "options.h"
#include "runner_app.h"

int main(int argc, char** argv) {
  game::RegisterTypes();
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) return FailArguments(error);
  if (!options.listTypes.empty()) return ListTypes(options.listTypes);
  if (options.help) {
    std::printf("%s\n\n%s", UsageLine(), HelpText());
    return kExitOk;
  }
  return RunApp(options);
}
