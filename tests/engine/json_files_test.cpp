// Every kind of JSON file the engine reads, when bad, is refused with the file, the place in it
// and what was expected: manifests, skins, the input configuration and scripted input.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/engine.h"
#include "engine/gui/gui_skin.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/io/assets.h"
#include "engine/scene/builtin_assets.h"
#include "engine/io/json_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// One broken file and how its error must read. All the pieces in says have to occur in the
// message, in no particular order.
struct BadFile {
  const char* name;  // under the test's folder
  // A std::string and not a C string, since two of the cases contain a NUL byte.
  std::string text;
  // Gets both the folder and the file, because manifests and skins are read through their folder
  // and the other kinds by file path.
  std::function<void(const std::string& dir, const std::string& file)> read;
  std::vector<std::string> says;  // the file's name is expected too
};

// GoogleTest finds this by argument-dependent lookup and prints cases with it. The cut at 60
// characters keeps the text with 100000 nested brackets readable.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name << ": " << c.text.substr(0, 60); }

void ReadManifests(const std::string& dir, const std::string&) { Assets::AddFolder(dir); }
void ReadSkin(const std::string& dir, const std::string&) {
  Assets::AddFolder(dir);
  // The name is the skin's file name without its extension: the cases write skins/odd.json.
  Assets::Get<GuiSkin>("odd");
}
void ReadInputConfig(const std::string&, const std::string& file) { Input::LoadConfig(file); }
void ReadScript(const std::string&, const std::string& file) { InputScript::ReadFile(file); }

// Opens and closes the same number of brackets, so the text is well formed and depth is all there
// is to refuse.
std::string Nested(int depth) { return "{\"texture\": {\"deep\": {\"recipe\": " + std::string(depth, '[') + std::string(depth, ']') + "}}}"; }

// Strings with a NUL pass their length (23 and 33), as a constructor from a bare literal would
// stop at that byte. The columns count from 1: the second text has 27 characters before its NUL,
// hence column 28. 4294967328 is 2^32 + 32, which would pass for key code 32 if it were cut to 32
// bits.
const BadFile kBadFiles[] = {
    {"a.assets.json", "{\"texture\": {\"big\": {\"recipe\": \"solid\",\n \"size\": [1e400, 4]}}}", ReadManifests,
     {"a.assets.json:2:11: malformed JSON: number 1e400 is beyond the range of a double"}},
    {"a.assets.json", Nested(100000), ReadManifests, {"a.assets.json:1:", "nested more than 256 levels deep"}},
    {"a.assets.json", "{\"materail\": {\"hills\": {}}}", ReadManifests, {"a.assets.json: /materail: unknown asset kind (", "material"}},
    {"skins/odd.json", "{\"box\": {\"fontSize\": -1e400}}", ReadSkin, {"skins/odd.json:1:22:", "beyond the range of a double"}},
    {"skins/odd.json", "{\"box\": {\"fontSize\": 1e9}}", ReadSkin, {"skins/odd.json: /box/fontSize: expected an integer from 4 to 256"}},
    {"input.json", "{\"axes\": {\"Horizontal\": {\"gravity\": \"fast\"}}}", ReadInputConfig,
     {"input.json: /axes/Horizontal/gravity: expected a number from 0 to 1000, found \"fast\""}},
    {"input.json", "{\"axes\": {\"Horizontal\": {\"snap\": 1}}}", ReadInputConfig, {"/axes/Horizontal/snap: expected true or false"}},
    {"input.json", "{\"buttons\": {\"Jump\": [32.5]}}", ReadInputConfig, {"/buttons/Jump: expected key codes"}},
    {"input.json", "{\"buttons\": {\"Jump\": [4294967328]}}", ReadInputConfig, {"/buttons/Jump: expected key codes"}},
    {"input.json", "{\"axes\": {\"Horizontal\": {\"gravity\": 1e999}}}", ReadInputConfig, {"input.json:1:", "beyond the range"}},
    {"in.jsonl", "{\"frame\": 0, \"quit\": false}\n{\"frame\": 3, \"dt\": 1e400}\n", ReadScript, {"in.jsonl:2: malformed JSON", "(column 20)"}},
    {"a.assets.json", std::string("{\"mesh\": {}}\n\0{\"mesh\": ", 23), ReadManifests, {"a.assets.json:2:1: a NUL byte"}},
    {"in.jsonl", std::string("{\"frame\": 0, \"quit\": false}\0junk\n", 33), ReadScript, {"in.jsonl:1: a NUL byte", "(column 28)"}},
};

class BadJsonFileTest : public ::testing::TestWithParam<BadFile> {
 protected:
  void SetUp() override {
    // The asset kinds have to be known before a manifest is read, or even correctly spelled kinds
    // would be refused.
    RegisterBuiltinAssetKinds();
    // Assets is static, so folders added by an earlier case would still be searched; TearDown
    // clears it again before its folder is deleted.
    Assets::Clear();
    // The clock reading gives each case its own folder, so files of different cases do not mix.
    dir_ = fs::path(testing::TempDir()) /
           ("json_files_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir_ / "skins");
  }
  void TearDown() override {
    Assets::Clear();
    fs::remove_all(dir_);
  }
  Engine eng;  // the input configuration is an engine's
  fs::path dir_;
};

TEST_P(BadJsonFileTest, NamesTheFileThePlaceAndWhatWasExpected) {
  const BadFile& c = GetParam();
  const std::string file = (dir_ / c.name).string();
  // Binary mode writes the bytes unchanged on each platform, which the expected columns rely on.
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(file, std::ios::binary) << c.text;
  try {
    c.read(dir_.string(), file);
    // Reached only if the reader accepted the file. It records a failure and throws nothing into
    // the catch below.
    ADD_FAILURE() << "read";
  } catch (const std::exception& e) {
    // The errors of these readers, and nothing else.
    EXPECT_TRUE(dynamic_cast<const AssetError*>(&e) || dynamic_cast<const JsonFileError*>(&e)) << e.what();
    const std::string what = e.what();
    EXPECT_NE(what.find(file), std::string::npos) << what;
    // The message must fit on one log line even when the bad text itself has line breaks.
    EXPECT_EQ(what.find('\n'), std::string::npos) << "one line: " << what;
    for (const std::string& s : c.says) EXPECT_NE(what.find(s), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadJsonFileTest, ::testing::ValuesIn(kBadFiles));

}  // namespace
}  // namespace engine
