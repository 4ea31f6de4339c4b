// Assets read from files: the largest test model (first read and from the cache) and a
// three-minute Ogg Vorbis file played streamed, as CPU per second of sound.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "assets/ogg_writer.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/sound_files.h"
#include "engine/core/log.h"
#include "engine/io/assets.h"
#include "engine/scene/builtin_assets.h"
#include "engine/scene/model.h"
#include "bench_main.h"

namespace {

using namespace engine;

const char* kLargest = "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

// Returns the number behind a field of this process's status file, or 0 when no line starts with
// it. The field carries its colon: for a line "VmHWM:   2048 kB" the text after the prefix goes to
// stol, which skips the blanks and stops at the unit, giving 2048.
long Kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  return 0;
}
// The high-water mark doesn't fall when memory is freed, so the difference of two readings shows
// only what went beyond the earlier peak.
long PeakKiB() { return Kib("VmHWM:"); }

// Called in every timed pass of the load benchmark: Clear drops what was loaded, so the next Get
// has to read the file again.
void Folders(const std::filesystem::path& models) {
  RegisterBuiltinAssetKinds();
  Assets::Clear();
  Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
  Assets::AddFolder(models.string());
}

// A folder whose models/ holds the largest test model by name.
std::filesystem::path ModelFolder() {
  auto dir = std::filesystem::temp_directory_path() / "tiltway_bench_models";
  std::filesystem::create_directories(dir / "models");
  std::error_code ec;
  // The link gives the model the short name that Get asks for. On a later run it already exists,
  // and ec takes that error in place of an exception.
  std::filesystem::create_symlink(kLargest, dir / "models" / "engine.glb", ec);
  return dir;
}

void BM_LoadLargestModel(benchmark::State& state) {
  if (!std::filesystem::exists(kLargest)) return state.SkipWithError("assimp-testmodels is not installed");
  Log::SetEcho(false);
  auto dir = ModelFolder();
  const long before = PeakKiB(), startKiB = Kib("RssAnon:");
  int vertices = 0;
  for (auto _ : state) {
    Folders(dir);
    auto model = Assets::Get<Model>("engine");
    vertices = model->vertexCount();
    benchmark::DoNotOptimize(model);
  }
  state.counters["vertices"] = vertices;
  state.counters["peak_rise_MiB"] = static_cast<double>(PeakKiB() - before) / 1024.0;
  // assimp runs in a process of its own: its peak, above the memory of this one it starts with.
  while (waitpid(-1, nullptr, 0) > 0) {
  }
  // RUSAGE_CHILDREN counts only children that have ended and been waited for, hence the loop
  // above. Linux gives ru_maxrss in KiB, for the largest child and not the sum.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  state.counters["reader_peak_MiB"] = static_cast<double>(children.ru_maxrss - startKiB) / 1024.0;
}
BENCHMARK(BM_LoadLargestModel)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadLargestModelCached(benchmark::State& state) {
  if (!std::filesystem::exists(kLargest)) return state.SkipWithError("assimp-testmodels is not installed");
  Folders(ModelFolder());
  Assets::Get<Model>("engine");
  for (auto _ : state) benchmark::DoNotOptimize(Assets::Get<Model>("engine"));
}
BENCHMARK(BM_LoadLargestModelCached)->Unit(benchmark::kMicrosecond);

void BM_StreamThreeMinuteOgg(benchmark::State& state) {
  const int rate = 44100, seconds = 180;
  auto path = std::filesystem::temp_directory_path() / "tiltway_bench_music.ogg";
  // Encoded once and kept in the temp folder: after a change to the tones, rate or length, the old
  // file has to be deleted for it to take effect.
  if (!std::filesystem::exists(path)) {
    // Two detuned tones and a slow swell, stereo: enough going on for the encoder to spend bits.
    std::vector<float> pcm(static_cast<size_t>(rate) * seconds * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
      const float t = static_cast<float>(i) / rate;
      const float swell = 0.3f + 0.2f * std::sin(t * 0.5f);
      pcm[i * 2] = swell * std::sin(2 * std::numbers::pi_v<float> * 220 * t);
      pcm[i * 2 + 1] = swell * std::sin(2 * std::numbers::pi_v<float> * 331 * t);
    }
    std::vector<uint8_t> bytes = testing_assets::EncodeOgg(pcm, 2, rate, 0.5f);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto clip = ReadSoundFile(path.string());
  if (!clip->streamed()) return state.SkipWithError("the file was not streamed");
  std::vector<float> out(1024 * 2);
  double audio = 0, cpu = 0;
  for (auto _ : state) {
    // clock counts the CPU time of the whole process, over all its threads, and not time spent
    // waiting.
    const std::clock_t start = std::clock();
    AudioMixer mixer(rate, 2);
    mixer.Play(clip, 1, false);
    // Blocks of 1024 frames, two floats each: a clip of 7,938,000 samples (180 s at 44100) takes
    // 7752 calls, the last running past the end.
    for (int done = 0; done < clip->samples(); done += 1024) mixer.Mix(out.data(), 1024);
    cpu += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    audio += clip->length();
  }
  state.counters["cpu_ms_per_audio_s"] = audio > 0 ? 1000.0 * cpu / audio : 0;
}
BENCHMARK(BM_StreamThreeMinuteOgg)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

TILTWAY_BENCHMARK_MAIN()
