#pragma once
#include "options.h"

// Exit codes of the runner.
enum ExitCode { kExitOk = 0, kExitBadArguments = 2, kExitBadFile = 3, kExitOutputFailed = 4 };

int RunApp(const Options& options);
// Prints the reference of every registered type ("markdown" or "json") to stdout.
int ListTypes(const std::string& form);
// One line on stderr for a bad argument, pointing to --help; returns kExitBadArguments.
int FailArguments(const std::string& error);
