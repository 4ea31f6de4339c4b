#pragma once
// A scratch asset folder per test, registered with Assets, and files written into it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/io/assets.h"
#include "engine/scene/builtin_assets.h"

namespace engine::testing_assets {

class AssetFolder : public testing::Test {
 protected:
  Engine eng_;  // holds the registry
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string id = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, which would otherwise split the folder name
    // into nested folders.
    for (char& c : id)
      if (c == '/') c = '_';
    dir_ = std::filesystem::temp_directory_path() / ("tiltway_assets_" + id);
    // Removes what a run that ended before TearDown may have left under the same name.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    RegisterBuiltinAssetKinds();
    Assets::Clear();
  }
  void TearDown() override {
    Assets::Clear();
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p = dir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  std::string Write(const std::string& relative, const std::string& text) {
    return Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
  }
  static std::vector<uint8_t> Read(const std::string& path) {
    // A file that cannot be opened reads as an empty vector.
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  std::filesystem::path dir_;
};

}  // namespace engine::testing_assets
