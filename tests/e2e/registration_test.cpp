// The engine's and the game's libraries are plain archives, which keep an object file out of a
// program unless something refers to it: every type, asset kind and reader they register must
// still be known, because the program calls each library's registrations by name at boot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "engine/core/scene_reader.h"
#include "engine/core/type_info.h"
#include "engine/io/assets.h"
#include "support/process.h"

namespace {

// Every class the libraries put in the type table, read from their sources.
std::set<std::string> TypesInTheSources() {
  std::set<std::string> names;
  const std::regex declared(R"(ENGINE_(?:STATIC_)?TYPE\((\w+))");
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(TILTWAY_SOURCE_DIR "/game")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (line.find("#define") == std::string::npos && std::regex_search(line, m, declared))
        names.insert(m[1]);
    }
  }
  return names;
}

TEST(Registration, ProgramsLinkedFromPlainArchivesKnowEveryTypeKindAndReader) {
  const std::set<std::string> expected = TypesInTheSources();
  ASSERT_GT(expected.size(), 100u);

  // This test program, as linked.
  std::set<std::string> here;
  for (const engine::TypeDesc* t : engine::Types::All()) here.insert(t->name);
  for (const std::string& name : expected)
    EXPECT_TRUE(here.count(name)) << name << " is not registered";
  for (const char* kind : {"skin", "material", "shader", "rendertexture", "clip", "terrain"})
    EXPECT_TRUE(engine::Assets::HasKind(kind)) << kind;
  EXPECT_NE(engine::SceneReader::installed(), nullptr);

  // The runner, as shipped: every type it lists, and nothing the sources do not name.
  const auto r = testing_support::RunProgram(TILTWAY_RUNNER, {"--list-types=json"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> listed;
  for (const nlohmann::json& t : nlohmann::json::parse(r.out))
    listed.insert(t.at("name").get<std::string>());
  EXPECT_EQ(listed, expected);
}

}  // namespace
