// model_convert: a model source (glTF, OBJ, FBX...) read with assimp, written as the model file
// a build without assimp loads in its place.
//   model_convert SOURCE OUT
// Exit 0 when written; 1 with a one-line reason on stderr when the source cannot be read or OUT
// cannot be written; 2 for wrong arguments.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "engine/io/asset_files.h"
#include "engine/io/model_file.h"
#include "engine/scene/model.h"
#include "game.h"

int main(int argc, char** argv) {
  game::RegisterTypes();
  if (argc != 3) {
    std::fprintf(stderr, "usage: model_convert SOURCE OUT\n");
    return 2;
  }
  const std::string source = argv[1], out = argv[2];
  try {
    const engine::ModelData model = engine::Model::ReadData(source);
    const std::vector<uint8_t> bytes = engine::ReadAssetFile(source, engine::Model::kMaxFileBytes);
    engine::ModelFile::Write(out, model, engine::ModelFile::Hash(bytes.data(), bytes.size()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "model_convert: %s\n", e.what());
    return 1;
  }
  return 0;
}
