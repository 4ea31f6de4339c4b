// Replays every input the fuzzers once failed on, kept under tests/fuzz/regressions/<target>/,
// and the seeds of the saved-progress target, through the same functions the fuzzers call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplay : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzReplay, KeptInputsPass) {
  const fs::path root = fs::path(TILTWAY_TEST_DIR) / "fuzz";
  for (const char* folder : {"regressions", "seeds"}) {
    for (const fs::path& file : FilesIn(root / folder / GetParam().name)) {
      SCOPED_TRACE(file.string());
      std::ifstream in(file, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const std::string bytes = text.str();
      GetParam().run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzz::Targets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
