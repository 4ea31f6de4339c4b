/*
 * Times a single SetInt and a transaction of nine keys against a preferences file in a fresh
 * temporary folder. Each benchmark function holds a TempStore, which opens the shared Prefs and
 * fills in 40 keys before timing, then closes it and deletes the folder.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/prefs.h"
#include "bench_main.h"

namespace {

class TempStore {
 public:
  TempStore() {
    char name[] = "/tmp/tiltway-prefs-bench-XXXXXX";
    // mkdtemp writes the folder's final name over the X's, so name has to be a writable array.
    dir_ = ::mkdtemp(name) ? name : "";
    engine::Log::SetEcho(false);
    engine::Prefs::Open(dir_ + "/prefs.json");
    // A realistic amount of saved progress around the keys being written.
    for (int i = 0; i < 40; ++i) engine::Prefs::SetInt("level." + std::to_string(i), i);
  }
  ~TempStore() {
    engine::Prefs::Close();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  bool ok() const { return !dir_.empty(); }

 private:
  std::string dir_;
};

void DurableSetInt(benchmark::State& state) {
  TempStore store;
  if (!store.ok()) return state.SkipWithError("no temp folder");
  int value = 0;
  for (auto _ : state) engine::Prefs::SetInt("coins", ++value);
}
BENCHMARK(DurableSetInt)->Unit(benchmark::kMicrosecond);

void NineKeyTransaction(benchmark::State& state) {
  TempStore store;
  if (!store.ok()) return state.SkipWithError("no temp folder");
  int value = 0;
  for (auto _ : state) {
    // A new value each round, so no commit repeats the numbers of the one before.
    ++value;
    engine::Prefs::Transaction tx;
    for (int k = 0; k < 9; ++k) tx.SetInt("run.stat." + std::to_string(k), value + k);
    tx.Commit();
  }
}
BENCHMARK(NineKeyTransaction)->Unit(benchmark::kMicrosecond);

}  // namespace

TILTWAY_BENCHMARK_MAIN()
