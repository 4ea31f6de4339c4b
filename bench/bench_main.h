/*
 * Gives a benchmark program its main as a macro, which registers the game's types before any
 * benchmark runs.
 */
#pragma once
// The benchmarks' main: the libraries registered, then Google Benchmark's own.
#include <benchmark/benchmark.h>

#include "game.h"

// Initialize takes the flags it knows out of argv; whatever remains is reported and ends the
// program with 1.
#define TILTWAY_BENCHMARK_MAIN()                                      \
  int main(int argc, char** argv) {                                   \
    game::RegisterTypes();                                            \
    benchmark::Initialize(&argc, argv);                               \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    benchmark::RunSpecifiedBenchmarks();                              \
    benchmark::Shutdown();                                            \
    return 0;                                                         \
  }
